#pragma once
// The results view of the scan page: a group bar of sections with counts, the owner-drawn list of
// problems with their ticks, and the buttons to tick, fix and go back.

#include "scan/SectionResults.h"

#include <QWidget>
#include <array>
#include <functional>
#include <string>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSplitter;

namespace lx::scan::ui {

// Item captions of the group bar, item 0 ("All Errors") first, and the section of each item.
struct GroupItem {
    const char* Caption;
    int Tag;
    std::uint8_t Section;
};
extern const std::array<GroupItem, 17> kGroupItems;

inline constexpr const char* kNoErrorsInSectionPrefix = "There is no errors in section ";

class TResultsView final : public QWidget {
public:
    // `display` is the scan page's display list; it outlives the view.
    explicit TResultsView(DisplayList& display, QWidget* parent = nullptr);

    void UpdateGroupCaptions();
    // The click on group item `item` (0 to 16).
    void ShowSection(int item);
    // Select All (true) and Select None (false).
    void SetAllTicks(bool ticked);
    // Empties the rows (the display list is the page's).
    void ClearRows();
    // The row's key path in the registry editor.
    void OpenRow(int row);

    QListWidget* GroupBar() const { return rz_group_bar_; }
    QListWidget* Rows() const { return rzResults_; }
    QPushButton* SelectAllButton() const { return btnSelectAllErr_; }
    QPushButton* SelectNoneButton() const { return btnSelectNoneErr_; }
    QPushButton* FixButton() const { return btnFixErros_; }
    QPushButton* BackButton() const { return btnBack_; }
    // The display-list record behind a row, or null.
    TErrorInfo* RecordOf(int row) const;

    std::function<void()> OnFix;
    std::function<void()> OnBack;
    // True while the rows must not change (a repair works on the lists behind them): section
    // clicks, ticks, Back and Fix Errors are refused.
    std::function<bool()> Locked;
    // Opens a key path in the registry editor; the default goes through the shell.
    std::function<void(const std::string&)> OpenKey;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onTickChanged(QListWidgetItem* item);
    bool locked() const { return Locked && Locked(); }

    DisplayList& display_;
    QSplitter* splitter_ = nullptr;
    QListWidget* rz_group_bar_ = nullptr;
    QListWidget* rzResults_ = nullptr;
    QPushButton* btnSelectAllErr_ = nullptr;
    QPushButton* btnSelectNoneErr_ = nullptr;
    QPushButton* btnFixErros_ = nullptr;
    QPushButton* btnBack_ = nullptr;
};

} // namespace lx::scan::ui
