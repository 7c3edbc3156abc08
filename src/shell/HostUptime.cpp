#include "shell/ScheduleTimer.h"

#include <ctime>

namespace lx::shell {

std::chrono::milliseconds HostUptime::Uptime() const {
    timespec ts{};
    if (clock_gettime(CLOCK_BOOTTIME, &ts) != 0)
        return std::chrono::milliseconds{0};
    return std::chrono::seconds{ts.tv_sec} + std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 std::chrono::nanoseconds{ts.tv_nsec});
}

} // namespace lx::shell
