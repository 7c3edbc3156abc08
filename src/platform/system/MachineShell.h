#pragma once
// The Windows session's shell as the machine keeps it for our process: the reasons our windows
// gave for blocking a shutdown, and whether the taskbar and the Start button are shown. Nothing
// here reaches the host's desktop. Thread safe.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace lx::platform {

class MachineShell {
public:
    static MachineShell& instance();

    // Reasons by window (the window's handle value); UTF-8.
    void setBlockReason(std::uintptr_t window, std::string reason);
    bool clearBlockReason(std::uintptr_t window);
    std::optional<std::string> blockReason(std::uintptr_t window) const;
    // Every window's reason, for a look at the whole session.
    std::map<std::uintptr_t, std::string> blockReasons() const;

    bool taskbarVisible() const;
    bool startButtonVisible() const;
    void setTaskbarVisible(bool visible);
    void setStartButtonVisible(bool visible);

private:
    mutable std::mutex mutex_;
    std::map<std::uintptr_t, std::string> reasons_;
    bool taskbar_ = true;
    bool startButton_ = true;
};

} // namespace lx::platform
