#pragma once
// What the scheduler needs of its timer and of the system: the main window's timer behind an
// interface, and the time since the system started.

#include <chrono>

namespace lx::shell {

// A repeating timer. Intervals may exceed what a 32-bit count of milliseconds holds (10000 hours);
// an interval of 0 never fires even while started.
class ScheduleTimer {
public:
    virtual ~ScheduleTimer() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void SetInterval(std::chrono::milliseconds interval) = 0;
    virtual std::chrono::milliseconds Interval() const = 0;
};

class SystemUptime {
public:
    virtual ~SystemUptime() = default;
    virtual std::chrono::milliseconds Uptime() const = 0;
};

// The host's time since boot.
class HostUptime final : public SystemUptime {
public:
    std::chrono::milliseconds Uptime() const override;
};

} // namespace lx::shell
