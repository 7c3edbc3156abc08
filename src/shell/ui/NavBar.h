#pragma once
// The navigation bar: five collapsible groups, all closed at start, at most one open.

#include <QWidget>
#include <functional>
#include <vector>

class QPushButton;
class QToolButton;

namespace lx::ui {

// An item's page index; kNoPage for "Help", which opens the help file instead.
inline constexpr int kNoPage = -1;

class NavBar final : public QWidget {
public:
    explicit NavBar(QWidget* parent = nullptr);

    int GroupCount() const { return static_cast<int>(groups_.size()); }
    QString GroupCaption(int group) const;
    bool IsOpen(int group) const;
    // Opening a group closes the others; clicking an open group's header closes it.
    void ToggleGroup(int group);
    void CloseAll();
    // The item row with this caption, or null.
    QPushButton* Item(const QString& caption) const;
    QToolButton* Header(int group) const;
    // Gives each item its page index (done once, when the main window is made).
    void AssignPageIndexes();

    std::function<void(int pageIndex)> OnItem;
    std::function<void()> OnHelp;

private:
    struct Group {
        QToolButton* header = nullptr;
        QWidget* body = nullptr;
        std::vector<QPushButton*> items;
    };
    std::vector<Group> groups_;
};

} // namespace lx::ui
