#pragma once
// What the main window starts and asks of the parts that live in other libraries: the registry
// monitor service, the scan page's scheduled scans, the defrag lock-out window, live update.
// Unset hooks do nothing and answer false.

#include <functional>

class QWidget;

namespace lx::ui {

struct MainServices {
    std::function<void()> StartMonitor;
    std::function<void()> StopMonitor;
    // Starts an unattended scan through the scan page (switching to it first).
    std::function<void(bool withRepair)> StartScheduledScan;
    std::function<bool()> ScheduledScanRunning;
    std::function<bool()> DefragLockoutShown;
    std::function<void()> StartLiveUpdate;
    // Lets the user choose another machine (the banner's "MACHINE" link).
    std::function<void()> ChooseMachine;
    // Made once the main window exists (the startup manager's file-properties dialog).
    std::function<void(QWidget* mainWindow)> CreateAtStart;
};

} // namespace lx::ui
