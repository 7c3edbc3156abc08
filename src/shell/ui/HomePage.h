#pragma once
// The Home page of the main window: registry health, registry monitor, tip of the day, help.

#include "shell/ui/HomeFigures.h"

#include <QMap>
#include <QWidget>

class QLabel;
class QPushButton;

namespace lx::ui {

class HomePage final : public QWidget {
public:
    explicit HomePage(QWidget* parent = nullptr);

    void SetFigures(const HomeFigures& figures);
    // The value shown in the row with this caption.
    QString Value(const QString& caption) const;
    void SetTip(const QString& tip);
    QString Tip() const;

    QPushButton* btnHelp = nullptr;
    QPushButton* btnLiveUpdate = nullptr;
    QPushButton* btnAbout = nullptr;

private:
    QWidget* panel(const QString& title, QWidget*& body);
    void addRow(QWidget* body, const QString& caption, const QString& initial);

    QMap<QString, QLabel*> values_;
    QLabel* tip_ = nullptr;
};

} // namespace lx::ui
