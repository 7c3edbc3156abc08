/*
 * Shows a frame above the page while the machine reports that Wine holds its prefix. A one-second
 * timer calls Check, which asks the machine about the Wine server. Once the server is gone but the
 * hold remains, Check tells the machine to resume, and the bar stays visible only while the hold
 * persists. The button asks the user first, stops the server within StopWait, and then checks
 * again at once rather than waiting for the next tick.
 */
#include "shell/ui/WineBar.h"

#include "Common/PromptService.h"
#include "platform/machine/Machine.h"
#include "platform/machine/WineServer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace lx::ui {

WineBar::WineBar(platform::Machine& machine, QWidget* parent)
    : QFrame(parent), machine_(machine), text_(new QLabel(kWineBarText, this)),
      close_(new QPushButton(kWineCloseButtonText, this)), timer_(new QTimer(this)) {
    setObjectName("wineBar");
    setStyleSheet("QFrame#wineBar { background: #fff4c2; border: 1px solid #d9b44a; }"
                  "QLabel { color: #5c4500; font: bold 8pt 'DejaVu Sans'; }");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 4, 6, 4);
    layout->addWidget(text_, 1);
    layout->addWidget(close_);
    connect(close_, &QPushButton::clicked, this, [this] { CloseWinePrograms(); });
    connect(timer_, &QTimer::timeout, this, [this] { Check(); });
    timer_->start(1000);
    // Runs once in the constructor so the bar's visibility is right before the first timer tick.
    Check();
}

void WineBar::Check() {
    if (machine_.checkWineServer()) {
        setVisible(true);
        // Keeps the bar above sibling widgets that may have been raised since.
        raise();
        return;
    }
    // If resuming does not clear the hold, the next line leaves the bar visible and the next tick
    // tries again.
    if (machine_.heldByWine())
        machine_.resumeAfterWine();
    setVisible(machine_.heldByWine());
}

void WineBar::CloseWinePrograms() {
    if (common::ShowMessageBox(kWineCloseQuestion, std::string(common::kAppCaption),
                               common::PromptIcon::Question, common::PromptButtons::YesNo,
                               common::PromptButton::No) != common::PromptButton::Yes)
        return;
    std::string error;
    // The wait cursor is restored before any message box appears, so the box never shows a busy
    // cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool stopped = platform::stopWineServer(machine_.dir(), StopWait, error);
    QApplication::restoreOverrideCursor();
    if (!stopped) {
        common::ShowMessageBox("Wine could not be closed: " + error,
                               std::string(common::kAppCaption), common::PromptIcon::Error);
        return;
    }
    Check();
}

} // namespace lx::ui
