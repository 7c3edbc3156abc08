#pragma once
// Runs scanner notifications on the Qt user-interface thread: Send blocks the scanner until the
// call has run there, Post queues it.

#include "Common/NotifyDispatcher.h"

#include <QObject>

namespace lx::ui {

class QtNotifyDispatcher final : public common::NotifyDispatcher {
public:
    // `uiObject` lives on the user-interface thread for as long as this dispatcher is installed.
    explicit QtNotifyDispatcher(QObject* uiObject);

    void Send(const std::function<void()>& call) override;
    void Post(std::function<void()> call) override;
    void ProcessMessages() override;

private:
    QObject* ui_;
};

} // namespace lx::ui
