#include "platform/system/MachineShell.h"

namespace lx::platform {

MachineShell& MachineShell::instance() {
    static MachineShell shell;
    return shell;
}

void MachineShell::setBlockReason(std::uintptr_t window, std::string reason) {
    std::lock_guard g(mutex_);
    reasons_[window] = std::move(reason);
}

bool MachineShell::clearBlockReason(std::uintptr_t window) {
    std::lock_guard g(mutex_);
    return reasons_.erase(window) > 0;
}

std::optional<std::string> MachineShell::blockReason(std::uintptr_t window) const {
    std::lock_guard g(mutex_);
    if (auto it = reasons_.find(window); it != reasons_.end())
        return it->second;
    return std::nullopt;
}

std::map<std::uintptr_t, std::string> MachineShell::blockReasons() const {
    std::lock_guard g(mutex_);
    return reasons_;
}

bool MachineShell::taskbarVisible() const {
    std::lock_guard g(mutex_);
    return taskbar_;
}

bool MachineShell::startButtonVisible() const {
    std::lock_guard g(mutex_);
    return startButton_;
}

void MachineShell::setTaskbarVisible(bool visible) {
    std::lock_guard g(mutex_);
    taskbar_ = visible;
}

void MachineShell::setStartButtonVisible(bool visible) {
    std::lock_guard g(mutex_);
    startButton_ = visible;
}

} // namespace lx::platform
