#include "shell/ui/QtNotifier.h"

#include "shell/ui/UiLooks.h"

#include <QLabel>
#include <QMetaObject>
#include <QTimer>

namespace lx::ui {
namespace {

QSystemTrayIcon::MessageIcon toQt(common::BalloonIcon icon) {
    switch (icon) {
    case common::BalloonIcon::Information:
        return QSystemTrayIcon::Information;
    case common::BalloonIcon::Warning:
        return QSystemTrayIcon::Warning;
    case common::BalloonIcon::Error:
        return QSystemTrayIcon::Critical;
    case common::BalloonIcon::None:
        break;
    }
    return QSystemTrayIcon::NoIcon;
}

void showToast(QWidget* parent, const common::BalloonRequest& request) {
    auto* toast = new QLabel(parent);
    toast->setObjectName("toast");
    toast->setWordWrap(true);
    toast->setText(QString("<b>%1</b><br>%2")
                       .arg(QString::fromStdString(request.Title).toHtmlEscaped(),
                            QString::fromStdString(request.Text).toHtmlEscaped()));
    toast->setStyleSheet(QString("QLabel { background: rgba(16,72,118,230); color: white;"
                                 " border-radius: 8px; padding: 8px 12px; }"));
    toast->setFixedWidth(280);
    toast->adjustSize();
    toast->move(parent->width() - toast->width() - 16, parent->height() - toast->height() - 16);
    toast->show();
    toast->raise();
    QTimer::singleShot(request.TimeoutMs, toast, &QObject::deleteLater);
}

} // namespace

void QtNotifier::Attach(QSystemTrayIcon* tray, QWidget* toastParent) {
    tray_ = tray;
    toastParent_ = toastParent;
}

void QtNotifier::ShowBalloon(const common::BalloonRequest& request) {
    QObject* target = tray_ ? static_cast<QObject*>(tray_.data()) : toastParent_.data();
    if (!target)
        return;
    // Balloons may be asked for from any thread; widgets are touched on their own.
    QPointer<QSystemTrayIcon> tray = tray_;
    QPointer<QWidget> parent = toastParent_;
    QMetaObject::invokeMethod(
        target,
        [tray, parent, request] {
            if (tray && QSystemTrayIcon::isSystemTrayAvailable() && tray->isVisible())
                tray->showMessage(QString::fromStdString(request.Title),
                                  QString::fromStdString(request.Text), toQt(request.Icon),
                                  request.TimeoutMs);
            else if (parent)
                showToast(parent, request);
        },
        Qt::AutoConnection);
}

} // namespace lx::ui
