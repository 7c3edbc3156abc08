#include "shell/ui/QtNotifyDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace lx::ui {

QtNotifyDispatcher::QtNotifyDispatcher(QObject* uiObject) : ui_(uiObject) {}

void QtNotifyDispatcher::Send(const std::function<void()>& call) {
    // A blocking queued call from the user-interface thread itself would wait for ever.
    if (QThread::currentThread() == ui_->thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(
        ui_, [&call] { call(); }, Qt::BlockingQueuedConnection);
}

void QtNotifyDispatcher::Post(std::function<void()> call) {
    QMetaObject::invokeMethod(
        ui_, [call = std::move(call)] { call(); }, Qt::QueuedConnection);
}

void QtNotifyDispatcher::ProcessMessages() {
    QCoreApplication::processEvents();
}

} // namespace lx::ui
