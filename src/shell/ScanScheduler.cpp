#include "shell/ScanScheduler.h"

#include "Common/StatIniText.h"
#include "Common/StatKeys.h"
#include "shell/ScheduleNextRun.h"
#include "shell/ScheduleTimeText.h"

#include <exception>

namespace lx::shell {

using namespace std::chrono;

ScanScheduler::ScanScheduler(SchedulerSettings& settings, ScheduleTimer& timer,
                             const common::StatFile& stats, const common::LocalClock& clock,
                             const SystemUptime& uptime, SchedulerCallbacks callbacks)
    : settings_(settings), timer_(timer), stats_(stats), clock_(clock), uptime_(uptime),
      callbacks_(std::move(callbacks)) {}

void ScanScheduler::Arm() {
    if (!ticking_ && settings_.ScheduledRun())
        settings_.WriteScheduledRun(false);

    const int type = settings_.ScheduleType();
    const auto restart = [this](milliseconds interval) {
        timer_.Stop();
        timer_.SetInterval(interval);
        timer_.Start();
    };
    if (!settings_.Enable()) {
        timer_.Stop();
    } else {
        switch (type) {
        case kScheduleMinutes:
            restart(IntervalOf(IntervalCount(settings_.Minutes()), minutes{1}));
            break;
        case kScheduleHours:
            restart(IntervalOf(IntervalCount(settings_.Hours()), hours{1}));
            break;
        case kScheduleDaily:
        case kScheduleWeekly:
        case kScheduleMonthly:
            restart(kCalendarTickInterval);
            break;
        case kScheduleWindowsStartup:
            restart(kStartupTickInterval);
            break;
        default:
            break; // an unknown type leaves the timer as it is
        }
    }
    stamp_.clear();
    ComputeNextRun();
}

void ScanScheduler::ComputeNextRun() {
    const std::string next = NextScanTimeText(settings_, clock_.Now(), timer_.Interval());
    // Ticks come every few seconds and mostly find the same next run: rewrite only on a change.
    // The stored form reads back without its quotes.
    if (stats_.StatReadText(common::LUMIVEX_MAIN_SECTION, common::NEXT_SCAN_TIME, "") ==
        common::StatTrimValue(next))
        return;
    stats_.StatWriteText(common::LUMIVEX_MAIN_SECTION, common::NEXT_SCAN_TIME, next);
}

void ScanScheduler::StartScheduledScan() {
    const auto& start =
        settings_.ScanType() == 0 ? callbacks_.StartScanOnly : callbacks_.StartScanAndFix;
    if (start)
        start();
}

void ScanScheduler::StartGuardedScan() {
    settings_.WriteScheduledRun(true);
    StartScheduledScan();
}

std::optional<int> ScanScheduler::ConvertOrReport(const std::string& timeText) {
    const auto t = ConvertTimeText(timeText);
    if (!t && callbacks_.ShowError)
        callbacks_.ShowError("'" + timeText + "' is not a valid time");
    return t;
}

void ScanScheduler::RestoreWindowState(int state) {
    if (callbacks_.RestoreWindowState)
        callbacks_.RestoreWindowState(state);
}

void ScanScheduler::Tick() {
    if (settings_.ScheduledRun())
        return;
    timer_.Stop();
    const int windowState = callbacks_.WindowState ? callbacks_.WindowState() : 0;

    struct TickFlag {
        bool& flag;
        explicit TickFlag(bool& f) : flag(f) { flag = true; }
        ~TickFlag() { flag = false; }
    } tickFlag(ticking_);

    const common::LocalTime now = clock_.Now();
    const std::string today = DateStamp(now);
    const std::string nowMinute = MinuteText(common::SecondOfDay(now));

    // A scan start that throws must not leave the guard set and the timer stopped for good: the
    // tick is completed first and the error passed on afterwards.
    std::exception_ptr failure;
    try {
        switch (settings_.ScheduleType()) {
        case kScheduleMinutes:
        case kScheduleHours:
            StartScheduledScan();
            break;
        case kScheduleDaily: {
            const auto t = ConvertOrReport(settings_.Daily());
            if (!t)
                return; // the timer stays stopped until the next arming
            if (stamp_ != today && MinuteText(*t) == nowMinute && !settings_.ScheduledRun()) {
                stamp_ = today;
                StartGuardedScan();
            }
            break;
        }
        case kScheduleWeekly:
            if (stamp_ != today && settings_.WeekDay(common::IsoWeekDay(now))) {
                const auto t = ConvertOrReport(settings_.Weekly());
                if (!t)
                    return;
                if (MinuteText(*t) == nowMinute && !settings_.ScheduledRun()) {
                    stamp_ = today;
                    StartGuardedScan();
                }
            }
            break;
        case kScheduleMonthly: {
            const int month = common::SplitLocalTime(now).Month;
            if (month != settings_.MonthlyRun()) {
                const auto t = ConvertOrReport(settings_.Monthly());
                if (!t)
                    return;
                // Only the first tick of a new month is checked against the monthly minute.
                if (MinuteText(*t) == nowMinute && !settings_.ScheduledRun())
                    StartGuardedScan();
                settings_.WriteMonthlyRun(month);
            }
            break;
        }
        case kScheduleWindowsStartup:
            if (duration_cast<seconds>(uptime_.Uptime()).count() > kStartupDelaySeconds &&
                !settings_.WindowsStartupRun()) {
                settings_.WriteWindowsStartupRun(true);
                StartScheduledScan();
                RestoreWindowState(windowState);
                return; // once per run: the timer stays stopped
            }
            break;
        default:
            break;
        }
    } catch (...) {
        failure = std::current_exception();
    }

    // A setting that cannot be read must not stop the scheduler for the rest of the run.
    try {
        ComputeNextRun();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    timer_.Start();
    try {
        settings_.WriteScheduledRun(false);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    RestoreWindowState(windowState);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace lx::shell
