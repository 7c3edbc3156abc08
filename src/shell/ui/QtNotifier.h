#pragma once
// Tray balloons of the desktop program; a toast inside the main window when the desktop has no
// system tray.

#include "Common/NotifierService.h"

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

namespace lx::ui {

class QtNotifier final : public common::NotifierService {
public:
    QtNotifier() = default;
    // The main window's tray icon and the window that shows toasts; set when it is made.
    void Attach(QSystemTrayIcon* tray, QWidget* toastParent);
    void ShowBalloon(const common::BalloonRequest& request) override;

private:
    QPointer<QSystemTrayIcon> tray_;
    QPointer<QWidget> toastParent_;
};

} // namespace lx::ui
