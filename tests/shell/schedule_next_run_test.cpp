#include "scheduler_fixture.h"
#include "shell/ScheduleNextRun.h"

#include <gtest/gtest.h>

namespace lx::shell::testing {
namespace {

constexpr int Mon = 1, Wed = 3, Sun = 7;

struct Case {
    const char* name;
    int type;
    const char* timeValue;
    std::vector<int> weekDays;
    LocalTime now;
    const char* next; // as NEXT_SCAN_TIME holds it
};

TEST(ScheduleNextRun, PreviewByTypeAcrossCalendarEdges) {
    const Case cases[] = {
        {"daily, current minute counts as passed",
         kScheduleDaily,
         "14:30",
         {},
         At(2024, 5, 6, 14, 30, 20),
         "'05/07/2024 14:30'"},
        {"daily, before the time",
         kScheduleDaily,
         "14:30",
         {},
         At(2024, 5, 6, 14, 29, 59),
         "'05/06/2024 14:30'"},
        {"daily, exactly the time",
         kScheduleDaily,
         "14:30",
         {},
         At(2024, 5, 6, 14, 30, 0),
         "'05/07/2024 14:30'"},
        {"daily, year end",
         kScheduleDaily,
         "08:00",
         {},
         At(2024, 12, 31, 9, 0),
         "'01/01/2025 08:00'"},
        {"daily, leap day",
         kScheduleDaily,
         "08:00",
         {},
         At(2024, 2, 28, 9, 0),
         "'02/29/2024 08:00'"},
        {"daily, no leap day",
         kScheduleDaily,
         "08:00",
         {},
         At(2023, 2, 28, 9, 0),
         "'03/01/2023 08:00'"},
        {"daily, preview text not a time is midnight",
         kScheduleDaily,
         "soon",
         {},
         At(2024, 5, 6, 9, 0),
         "'05/07/2024 00:00'"},
        {"weekly, ticked today after the time: same day next week",
         kScheduleWeekly,
         "10:00",
         {Mon, Wed},
         At(2024, 5, 6, 15, 0),
         "'05/13/2024 10:00'"},
        {"weekly, ticked today before the time",
         kScheduleWeekly,
         "10:00",
         {Mon, Wed},
         At(2024, 5, 6, 9, 0),
         "'05/06/2024 10:00'"},
        {"weekly, not ticked today: next ticked day",
         kScheduleWeekly,
         "10:00",
         {Mon, Wed},
         At(2024, 5, 7, 15, 0),
         "'05/08/2024 10:00'"},
        {"weekly, Sunday to Monday across a month end",
         kScheduleWeekly,
         "10:00",
         {Mon},
         At(2024, 3, 31, 12, 0),
         "'04/01/2024 10:00'"},
        {"weekly, only Sunday from Monday",
         kScheduleWeekly,
         "23:00",
         {Sun},
         At(2024, 12, 30, 12, 0),
         "'01/05/2025 23:00'"},
        {"weekly, no day ticked: now",
         kScheduleWeekly,
         "10:00",
         {},
         At(2024, 5, 7, 15, 0),
         "'05/07/2024 15:00'"},
        {"minutes: now plus the interval",
         kScheduleMinutes,
         "15",
         {},
         At(2024, 12, 31, 23, 50),
         "'01/01/2025 00:05'"},
        {"monthly: now",
         kScheduleMonthly,
         "10:00",
         {},
         At(2024, 5, 7, 15, 1),
         "'05/07/2024 15:01'"},
        {"unknown type: now", 42, "10:00", {}, At(2024, 5, 7, 15, 1), "'05/07/2024 15:01'"},
        {"startup", kScheduleWindowsStartup, "", {}, At(2024, 5, 7, 15, 1), "On startup"},
    };
    for (const Case& c : cases) {
        MemorySchedulerSettings settings;
        settings.Values().Enable = true;
        settings.Values().ScheduleType = c.type;
        settings.Values().TimeValue = c.timeValue;
        for (int day : c.weekDays)
            settings.Values().WeekDay[static_cast<std::size_t>(day - 1)] = true;
        EXPECT_EQ(NextScanTimeText(settings, c.now, minutes{15}), c.next) << c.name;
    }
}

TEST(ScheduleNextRun, SwitchedOffIsNeverWhateverTheType) {
    MemorySchedulerSettings settings;
    for (int type : {0, 1, 2, 3, 4, 5, 42}) {
        settings.Values().ScheduleType = type;
        EXPECT_EQ(NextScanTimeText(settings, At(2024, 1, 1), minutes{1}), "Never");
    }
}

} // namespace
} // namespace lx::shell::testing
