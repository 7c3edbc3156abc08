#pragma once
// What the main window starts and asks of the parts that later issues fill in: the registry
// monitor service, the scheduler, the scan page's scheduled scan and the defrag lock-out window.
// Unset hooks do nothing and answer false.

#include <functional>

namespace lx::ui {

struct MainServices {
    std::function<void()> StartMonitor;
    std::function<void()> StopMonitor;
    std::function<void()> ArmScheduler;
    std::function<bool()> ScheduledScanRunning;
    std::function<bool()> DefragLockoutShown;
    std::function<void()> StartLiveUpdate;
};

} // namespace lx::ui
