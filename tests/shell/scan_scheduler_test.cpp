#include "scheduler_fixture.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace lx::shell::testing {
namespace {

TEST(SchedulerArm, TimerIntervalFollowsTheScheduleType) {
    const struct {
        int type;
        const char* minutes;
        const char* hours;
        milliseconds interval;
    } cases[] = {
        {kScheduleMinutes, "15", "", milliseconds{900000}},
        {kScheduleMinutes, " 15 ", "", milliseconds{900000}},
        {kScheduleMinutes, "abc", "", milliseconds{0}},
        {kScheduleMinutes, "-5", "", milliseconds{0}},
        {kScheduleHours, "", "2", milliseconds{7200000}},
        {kScheduleHours, "", "", milliseconds{0}},
        // Beyond a 32-bit millisecond count; kept whole rather than wrapped.
        {kScheduleHours, "", "10000", milliseconds{36000000000}},
        {kScheduleDaily, "", "", milliseconds{5000}},
        {kScheduleWeekly, "", "", milliseconds{5000}},
        {kScheduleMonthly, "", "", milliseconds{5000}},
        {kScheduleWindowsStartup, "", "", milliseconds{1000}},
    };
    for (const auto& c : cases) {
        SchedulerFixture f;
        f.settings.Values().ScheduleType = c.type;
        f.settings.Values().Minutes = c.minutes;
        f.settings.Values().Hours = c.hours;
        f.scheduler->Arm();
        EXPECT_TRUE(f.timer.active) << c.type;
        EXPECT_EQ(f.timer.interval, c.interval) << c.type << " " << c.minutes << c.hours;
    }
}

TEST(SchedulerArm, UnknownTypeLeavesTheTimerAlone) {
    SchedulerFixture f;
    f.clock.now = At(2024, 5, 6, 10, 0, 0);
    f.timer.interval = milliseconds{1234};
    f.settings.Values().ScheduleType = 9;
    f.scheduler->Arm();
    EXPECT_FALSE(f.timer.active);
    EXPECT_EQ(f.timer.interval, milliseconds{1234});
    EXPECT_EQ(f.NextScanTime(), "05/06/2024 10:00");
}

TEST(SchedulerArm, SwitchedOffMeansNeverAndNoTick) {
    SchedulerFixture f;
    f.clock.now = At(2024, 5, 6, 10, 0, 0);
    f.settings.Values().ScheduleType = kScheduleDaily;
    f.scheduler->Arm();
    ASSERT_TRUE(f.timer.active);

    // The settings page deletes the Scheduler key: every value reads its default.
    f.settings.Values() = SchedulerValues{};
    f.scheduler->Arm();
    EXPECT_FALSE(f.timer.active);
    EXPECT_EQ(f.NextScanTime(), "Never");
    f.RunUntil(At(2024, 5, 8));
    EXPECT_TRUE(f.scans.empty());
}

TEST(SchedulerTick, DailyStartsOncePerDayInTheScheduledMinute) {
    SchedulerFixture f;
    f.settings.Values().ScheduleType = kScheduleDaily;
    f.settings.Values().Daily = "14:30";
    f.settings.Values().TimeValue = "14:30";
    f.settings.Values().ScanType = 0;
    f.clock.now = At(2024, 5, 6, 14, 29, 57);
    f.scheduler->Arm();

    f.RunUntil(At(2024, 5, 6, 14, 30, 2));
    ASSERT_EQ(f.scans.size(), 1u);
    EXPECT_EQ(f.scans[0].at, At(2024, 5, 6, 14, 30, 2));
    EXPECT_FALSE(f.scans[0].fix);
    EXPECT_EQ(f.scheduler->LastRunStamp(), "05/06/2024");
    EXPECT_FALSE(f.settings.Values().ScheduledRun);
    EXPECT_TRUE(f.timer.active);
    EXPECT_EQ(f.NextScanTime(), "05/07/2024 14:30");

    f.RunUntil(At(2024, 5, 6, 14, 30, 57)); // ticks at :07 to :57 start nothing
    EXPECT_EQ(f.scans.size(), 1u);

    f.RunUntil(At(2024, 5, 7, 14, 31, 0));
    ASSERT_EQ(f.scans.size(), 2u);
    EXPECT_EQ(f.scans[1].at, At(2024, 5, 7, 14, 30, 2));
}

TEST(SchedulerTick, ScanTypeZeroOnlyScansEverythingElseAlsoFixes) {
    for (const int scanType : {0, 1, -1, 7}) {
        SchedulerFixture f;
        f.settings.Values().ScheduleType = kScheduleMinutes;
        f.settings.Values().Minutes = "1";
        f.settings.Values().ScanType = scanType;
        f.clock.now = At(2024, 5, 6, 10, 0, 0);
        f.scheduler->Arm();
        f.RunUntil(At(2024, 5, 6, 10, 1, 0));
        ASSERT_EQ(f.scans.size(), 1u);
        EXPECT_EQ(f.scans[0].fix, scanType != 0) << scanType;
    }
}

TEST(SchedulerTick, MinutesScheduleRunsAtEveryIntervalAndPreviewsTheNext) {
    SchedulerFixture f;
    f.settings.Values().ScheduleType = kScheduleMinutes;
    f.settings.Values().Minutes = "15";
    f.clock.now = At(2024, 12, 31, 23, 20, 0);
    f.scheduler->Arm();
    EXPECT_EQ(f.NextScanTime(), "12/31/2024 23:35");

    f.RunUntil(At(2025, 1, 1, 0, 20, 0));
    ASSERT_EQ(f.scans.size(), 4u);
    EXPECT_EQ(f.scans[3].at, At(2025, 1, 1, 0, 20, 0));
    EXPECT_EQ(f.NextScanTime(), "01/01/2025 00:35");
}

TEST(SchedulerTick, MissedMinuteIsNotCaughtUp) {
    SchedulerFixture f;
    f.settings.Values().ScheduleType = kScheduleDaily;
    f.settings.Values().Daily = "14:30";
    f.clock.now = At(2024, 5, 6, 14, 29, 53);
    f.scheduler->Arm();
    f.RunUntil(At(2024, 5, 6, 14, 29, 58));
    // The machine sleeps through the scheduled minute.
    f.Advance(At(2024, 5, 6, 14, 31, 3));
    f.timer.startedAt = f.clock.now;
    f.scheduler->Tick();
    EXPECT_TRUE(f.scans.empty());
    f.RunUntil(At(2024, 5, 7, 14, 30, 5));
    EXPECT_EQ(f.scans.size(), 1u);
}

TEST(SchedulerTick, ClockSetBackInTheSameDayDoesNotRepeatTheDailyScan) {
    SchedulerFixture f;
    f.settings.Values().ScheduleType = kScheduleDaily;
    f.settings.Values().Daily = "14:30:00";
    f.clock.now = At(2024, 5, 6, 14, 29, 57);
    f.scheduler->Arm();
    f.RunUntil(At(2024, 5, 6, 14, 30, 5));
    ASSERT_EQ(f.scans.size(), 1u);

    f.clock.now = At(2024, 5, 6, 14, 29, 50); // backwards
    f.timer.startedAt = f.clock.now;
    f.RunUntil(At(2024, 5, 6, 14, 31, 0));
    EXPECT_EQ(f.scans.size(), 1u);
}

TEST(SchedulerTick, ReArmingClearsTheStampSoTheSameMinuteRunsAgain) {
    SchedulerFixture f;
    f.settings.Values().ScheduleType = kScheduleDaily;
    f.settings.Values().Daily = "2:30 PM";
    f.clock.now = At(2024, 5, 6, 14, 29, 57);
    f.scheduler->Arm();
    f.RunUntil(At(2024, 5, 6, 14, 30, 2));
    ASSERT_EQ(f.scans.size(), 1u);
    f.scheduler->Arm();
    EXPECT_EQ(f.scheduler->LastRunStamp(), "");
    f.RunUntil(At(2024, 5, 6, 14, 30, 10));
    EXPECT_EQ(f.scans.size(), 2u);
}

TEST(SchedulerTick, WeeklyRunsOnTickedDaysOnly) {
    SchedulerFixture f;
    f.settings.Values().ScheduleType = kScheduleWeekly;
    f.settings.Values().Weekly = "10:00";
    f.settings.Values().TimeValue = "10:00";
    f.settings.Values().WeekDay[0] = true;  // Monday
    f.settings.Values().WeekDay[2] = true;  // Wednesday
    f.clock.now = At(2024, 2, 26, 0, 0, 0); // a Monday
    f.scheduler->Arm();
    f.RunUntil(At(2024, 3, 5, 0, 0, 0)); // to the next Tuesday, across the leap day
    ASSERT_EQ(f.scans.size(), 3u);
    EXPECT_EQ(f.scans[0].at, At(2024, 2, 26, 10, 0, 0));
    EXPECT_EQ(f.scans[1].at, At(2024, 2, 28, 10, 0, 0));
    EXPECT_EQ(f.scans[2].at, At(2024, 3, 4, 10, 0, 0));
    EXPECT_EQ(f.NextScanTime(), "03/06/2024 10:00");
}

TEST(SchedulerTick, MonthlyStartsOnlyWhenTheMonthsFirstTickFallsInItsMinute) {
    const struct {
        const char* name;
        int monthlyRun;
        LocalTime armAt;
        LocalTime runUntil;
        int expectedScans;
        int monthAfter;
    } cases[] = {
        {"first tick of January in the minute", 12, At(2024, 12, 31, 23, 59, 58),
         At(2025, 1, 1, 0, 1, 0), 1, 1},
        {"first tick of March after the minute", 2, At(2024, 3, 1, 0, 0, 58),
         At(2024, 3, 1, 0, 10, 0), 0, 3},
        {"leap day, then March in the minute", 2, At(2024, 2, 29, 23, 59, 0),
         At(2024, 3, 1, 0, 10, 0), 1, 3},
        {"already checked this month", 3, At(2024, 3, 1, 0, 0, 0), At(2024, 3, 1, 0, 5, 0), 0, 3},
        {"fresh settings (month 0)", 0, At(2024, 7, 15, 0, 0, 0), At(2024, 7, 15, 0, 0, 30), 1, 7},
    };
    for (const auto& c : cases) {
        SchedulerFixture f;
        f.settings.Values().ScheduleType = kScheduleMonthly;
        f.settings.Values().Monthly = "00:00";
        f.settings.Values().MonthlyRun = c.monthlyRun;
        f.clock.now = c.armAt;
        f.scheduler->Arm();
        f.RunUntil(c.runUntil);
        EXPECT_EQ(static_cast<int>(f.scans.size()), c.expectedScans) << c.name;
        EXPECT_EQ(f.settings.Values().MonthlyRun, c.monthAfter) << c.name;
        EXPECT_FALSE(f.settings.Values().ScheduledRun) << c.name;
    }
}

TEST(SchedulerTick, StartupScanWaitsForSixtyOneWholeSecondsOfUptimeAndRunsOnce) {
    const struct {
        milliseconds uptimeAtArm;
        seconds expectedDelay;
    } cases[] = {
        {milliseconds{30500}, seconds{31}}, // first tick with 61 whole seconds: 61.5 s
        {milliseconds{60000}, seconds{1}},  // 61.0 s at the first tick
        {milliseconds{59999}, seconds{2}},  // 60.999 s is still 60 whole seconds
        {hours{2}, seconds{1}},
    };
    for (const auto& c : cases) {
        SchedulerFixture f;
        f.settings.Values().ScheduleType = kScheduleWindowsStartup;
        f.uptime.uptime = c.uptimeAtArm;
        const LocalTime armAt = At(2024, 5, 6, 8, 0, 0);
        f.clock.now = armAt;
        f.windowState = 2;
        f.scheduler->Arm();
        EXPECT_EQ(f.NextScanTime(), "On startup");
        f.RunUntil(armAt + minutes{10});
        ASSERT_EQ(f.scans.size(), 1u) << c.uptimeAtArm.count();
        EXPECT_EQ(f.scans[0].at - armAt, c.expectedDelay) << c.uptimeAtArm.count();
        EXPECT_TRUE(f.settings.Values().WindowsStartupRun);
        EXPECT_FALSE(f.timer.active);
        EXPECT_EQ(f.restoredStates.back(), 2);
    }
}

TEST(SchedulerTick, StartupScanThatAlreadyRanKeepsTickingWithoutScanning) {
    SchedulerFixture f;
    f.settings.Values().ScheduleType = kScheduleWindowsStartup;
    f.settings.Values().WindowsStartupRun = true;
    f.clock.now = At(2024, 5, 6, 8, 0, 0);
    f.scheduler->Arm();
    f.RunUntil(At(2024, 5, 6, 8, 1, 0));
    EXPECT_TRUE(f.scans.empty());
    EXPECT_TRUE(f.timer.active);
    EXPECT_EQ(f.timer.starts, 61); // arming plus one restart per tick
}

TEST(SchedulerTick, GuardSetMeansTheTickReturnsAtOnce) {
    SchedulerFixture f;
    f.settings.Values().ScheduleType = kScheduleMinutes;
    f.settings.Values().Minutes = "1";
    f.clock.now = At(2024, 5, 6, 10, 0, 0);
    f.scheduler->Arm();
    f.settings.Values().ScheduledRun = true;
    f.Advance(At(2024, 5, 6, 10, 1, 0));
    f.scheduler->Tick();
    EXPECT_TRUE(f.scans.empty());
    EXPECT_TRUE(f.timer.active); // the timer keeps running
    EXPECT_TRUE(f.settings.Values().ScheduledRun);
}

TEST(SchedulerTick, NestedTickDuringAScanStartIsTurnedAway) {
    SchedulerFixture f;
    f.settings.Values().ScheduleType = kScheduleDaily;
    f.settings.Values().Daily = "09:00";
    f.settings.Values().ScanType = 1;
    int nestedScans = 0;
    SchedulerCallbacks callbacks;
    callbacks.StartScanAndFix = [&] {
        ++nestedScans;
        EXPECT_TRUE(f.settings.Values().ScheduledRun);
        f.scheduler->Tick(); // the scan page pumps messages while it starts
    };
    f.scheduler = std::make_unique<ScanScheduler>(f.settings, f.timer, *f.stats, f.clock, f.uptime,
                                                  callbacks);
    f.clock.now = At(2024, 5, 6, 8, 59, 58);
    f.scheduler->Arm();
    f.RunUntil(At(2024, 5, 6, 9, 1, 0));
    EXPECT_EQ(nestedScans, 1);
    EXPECT_FALSE(f.settings.Values().ScheduledRun);
}

TEST(SchedulerTick, StaleGuardFromAnEarlierRunIsClearedByArming) {
    SchedulerFixture f;
    f.settings.Values().ScheduleType = kScheduleWindowsStartup;
    f.settings.Values().ScheduledRun = true; // the process ended in the middle of a tick
    f.clock.now = At(2024, 5, 6, 8, 0, 0);
    f.scheduler->Arm();
    EXPECT_FALSE(f.settings.Values().ScheduledRun);
    f.RunUntil(At(2024, 5, 6, 8, 0, 5));
    EXPECT_EQ(f.scans.size(), 1u);
}

TEST(SchedulerTick, TimeTextThatDoesNotConvertStopsTheTimerUntilReArmed) {
    const struct {
        int type;
        const char* text;
    } cases[] = {{kScheduleDaily, "25:00"}, {kScheduleWeekly, "half past"}, {kScheduleMonthly, ""}};
    for (const auto& c : cases) {
        SchedulerFixture f;
        f.settings.Values().ScheduleType = c.type;
        f.settings.Values().Daily = c.text;
        f.settings.Values().Weekly = c.text;
        f.settings.Values().Monthly = c.text;
        f.settings.Values().WeekDay.fill(true);
        f.clock.now = At(2024, 5, 6, 8, 0, 0);
        f.scheduler->Arm();
        f.RunUntil(At(2024, 5, 6, 8, 1, 0));
        EXPECT_FALSE(f.timer.active) << c.type;
        ASSERT_EQ(f.errors.size(), 1u) << c.type;
        EXPECT_EQ(f.errors[0], "'" + std::string(c.text) + "' is not a valid time");
        EXPECT_EQ(f.settings.Values().MonthlyRun, 0);

        f.settings.Values().Daily = f.settings.Values().Weekly = f.settings.Values().Monthly =
            "08:01";
        f.scheduler->Arm();
        f.RunUntil(At(2024, 5, 6, 8, 3, 0));
        EXPECT_EQ(f.scans.size(), 1u) << c.type;
    }
}

TEST(SchedulerTick, ScanStartThatThrowsStillCompletesTheTick) {
    SchedulerFixture f;
    f.settings.Values().ScheduleType = kScheduleDaily;
    f.settings.Values().Daily = "09:00";
    f.settings.Values().TimeValue = "09:00";
    SchedulerCallbacks callbacks;
    callbacks.StartScanAndFix = [] { throw std::runtime_error("page refused"); };
    f.scheduler = std::make_unique<ScanScheduler>(f.settings, f.timer, *f.stats, f.clock, f.uptime,
                                                  callbacks);
    f.clock.now = At(2024, 5, 6, 8, 59, 58);
    f.scheduler->Arm();
    f.Advance(At(2024, 5, 6, 9, 0, 3));
    EXPECT_THROW(f.scheduler->Tick(), std::runtime_error);
    EXPECT_FALSE(f.settings.Values().ScheduledRun);
    EXPECT_TRUE(f.timer.active);
    EXPECT_EQ(f.NextScanTime(), "05/07/2024 09:00");
}

TEST(SchedulerTick, WindowStateIsRestoredAfterEveryDecision) {
    SchedulerFixture f;
    f.settings.Values().ScheduleType = kScheduleDaily;
    f.settings.Values().Daily = "09:00";
    f.windowState = 1; // minimised
    f.clock.now = At(2024, 5, 6, 8, 59, 50);
    f.scheduler->Arm();
    f.RunUntil(At(2024, 5, 6, 9, 0, 5));
    EXPECT_EQ(f.restoredStates, (std::vector<int>{1, 1, 1}));
}

} // namespace
} // namespace lx::shell::testing
