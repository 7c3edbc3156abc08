#pragma once
// The scan scheduler of the main window: arming the timer from the schedule type, the timer's
// tick that decides whether an unattended scan starts, and the next-run preview kept in the
// statistics file. Clock, uptime, timer and settings are injected.

#include "Common/SharedClock.h"
#include "Common/StatFile.h"
#include "shell/ScheduleTimer.h"
#include "shell/SchedulerSettings.h"

#include <functional>
#include <optional>
#include <string>

namespace lx::shell {

struct SchedulerCallbacks {
    // The scan page's two unattended entry points. They return at once when a scan is already
    // running or the scan page cannot be shown.
    std::function<void()> StartScanOnly;
    std::function<void()> StartScanAndFix;
    // Optional: the main window's state (normal, minimised, maximised), saved before a tick's
    // decision and put back afterwards.
    std::function<int()> WindowState;
    std::function<void(int)> RestoreWindowState;
    // Optional: the application's general error message (a stored time that does not convert).
    std::function<void(const std::string&)> ShowError;
};

inline constexpr std::chrono::milliseconds kCalendarTickInterval{5000};
inline constexpr std::chrono::milliseconds kStartupTickInterval{1000};
// The startup scan waits until the system has been up more than this many whole seconds.
inline constexpr int kStartupDelaySeconds = 60;

class ScanScheduler {
public:
    // Every reference must outlive the scheduler.
    ScanScheduler(SchedulerSettings& settings, ScheduleTimer& timer, const common::StatFile& stats,
                  const common::LocalClock& clock, const SystemUptime& uptime,
                  SchedulerCallbacks callbacks);

    // Sets the timer from the schedule type and restarts it (stops it when the schedule is off),
    // clears the run stamp and computes the next run. A re-entry guard left set by a run that
    // ended in the middle of a tick is cleared here, so the schedule cannot stall for good.
    void Arm();

    // The timer's event.
    void Tick();

    // Writes NEXT_SCAN_TIME.
    void ComputeNextRun();

    // "mm/dd/yyyy" of the last daily or weekly run started since arming; empty after arming.
    const std::string& LastRunStamp() const { return stamp_; }

private:
    void StartScheduledScan();
    // The time of day of a stored time text, or nothing after showing the conversion error.
    std::optional<int> ConvertOrReport(const std::string& timeText);
    // Daily, weekly and monthly start: the guard, then the scan.
    void StartGuardedScan();
    void RestoreWindowState(int state);

    SchedulerSettings& settings_;
    ScheduleTimer& timer_;
    const common::StatFile& stats_;
    const common::LocalClock& clock_;
    const SystemUptime& uptime_;
    SchedulerCallbacks callbacks_;
    std::string stamp_;
    bool ticking_ = false;
};

} // namespace lx::shell
