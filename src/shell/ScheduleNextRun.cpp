#include "shell/ScheduleNextRun.h"

#include "Common/StatKeys.h"
#include "Common/StatTime.h"
#include "shell/ScheduleTimeText.h"

namespace lx::shell {

using namespace std::chrono;
using common::LocalTime;

std::optional<LocalTime> NextRunTime(const SchedulerSettings& settings, LocalTime now,
                                     milliseconds interval) {
    const int type = settings.ScheduleType();
    if (type == kScheduleWindowsStartup)
        return std::nullopt;
    if (type == kScheduleMinutes || type == kScheduleHours) {
        // Saturate rather than overflow for absurd intervals.
        const auto maxStep = LocalTime::max() - now;
        const auto step = duration_cast<seconds>(interval);
        return now + (step > maxStep ? maxStep : step);
    }
    if (type != kScheduleDaily && type != kScheduleWeekly)
        return now;

    // A preview text that is not a time counts as midnight.
    const int t = ConvertTimeText(settings.TimeValue()).value_or(0);
    const local_days today = floor<days>(now);
    const bool beforeToday = common::SecondOfDay(now) < t;
    const auto at = [t](local_days day) { return LocalTime{day} + seconds{t}; };

    if (type == kScheduleDaily)
        return beforeToday ? at(today) : at(today + days{1});

    const int weekDay = common::IsoWeekDay(now);
    if (settings.WeekDay(weekDay))
        return beforeToday ? at(today) : at(today + days{7});
    for (int i = 1; i <= 7; ++i)
        if (settings.WeekDay((weekDay - 1 + i) % 7 + 1))
            return at(today + days{i});
    return now;
}

std::string NextScanTimeText(const SchedulerSettings& settings, LocalTime now,
                             milliseconds interval) {
    if (!settings.Enable())
        return std::string(common::kNextScanNever);
    const auto next = NextRunTime(settings, now, interval);
    if (!next)
        return std::string(common::kNextScanOnStartup);
    return common::FormatStatTime(*next);
}

} // namespace lx::shell
