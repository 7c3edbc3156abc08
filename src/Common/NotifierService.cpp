#include "Common/NotifierService.h"

#include <iostream>
#include <utility>

namespace lx::common {

namespace {

std::mutex gNotifierMutex;

std::shared_ptr<NotifierService>& installed() {
    static std::shared_ptr<NotifierService> notifier;
    return notifier;
}

std::shared_ptr<NotifierService> terminalNotifier() {
    static const std::shared_ptr<NotifierService> notifier =
        std::make_shared<TerminalNotifier>(std::cerr);
    return notifier;
}

} // namespace

void TerminalNotifier::ShowBalloon(const BalloonRequest& request) {
    std::lock_guard lock(mutex_);
    out_ << request.Title << ": " << request.Text << std::endl;
}

void RecordingNotifier::ShowBalloon(const BalloonRequest& request) {
    std::lock_guard lock(mutex_);
    balloons_.push_back(request);
}

std::vector<BalloonRequest> RecordingNotifier::Balloons() const {
    std::lock_guard lock(mutex_);
    return balloons_;
}

std::shared_ptr<NotifierService> Notifier() {
    std::lock_guard lock(gNotifierMutex);
    if (installed())
        return installed();
    return terminalNotifier();
}

void SetNotifier(std::shared_ptr<NotifierService> notifier) {
    std::lock_guard lock(gNotifierMutex);
    installed() = std::move(notifier);
}

ScopedNotifier::ScopedNotifier(std::shared_ptr<NotifierService> notifier) {
    std::lock_guard lock(gNotifierMutex);
    previous_ = std::exchange(installed(), std::move(notifier));
}

ScopedNotifier::~ScopedNotifier() {
    std::lock_guard lock(gNotifierMutex);
    installed() = std::move(previous_);
}

void ShowBalloon(std::string title, std::string text, BalloonIcon icon, int timeoutMs) {
    Notifier()->ShowBalloon({std::move(title), std::move(text), icon, timeoutMs});
}

} // namespace lx::common
