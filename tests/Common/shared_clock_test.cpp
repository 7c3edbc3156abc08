#include "Common/SharedClock.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

TEST(SharedClock, CalendarPartsRollOverAndWeekDaysCountFromMonday) {
    const struct {
        DateTimeParts in;
        DateTimeParts out;
        int weekDay;
    } cases[] = {
        {{2024, 1, 1, 0, 0, 0}, {2024, 1, 1, 0, 0, 0}, 1},    // a Monday
        {{2024, 2, 30, 12, 0, 0}, {2024, 3, 1, 12, 0, 0}, 5}, // leap year: Feb has 29 days
        {{2023, 2, 29, 0, 0, 0}, {2023, 3, 1, 0, 0, 0}, 3},
        {{2023, 13, 1, 0, 0, 0}, {2024, 1, 1, 0, 0, 0}, 1},
        {{2024, 0, 31, 0, 0, 0}, {2023, 12, 31, 0, 0, 0}, 7}, // a Sunday
        {{2024, 12, 31, 23, 59, 61}, {2025, 1, 1, 0, 0, 1}, 3},
    };
    for (const auto& c : cases) {
        const LocalTime t = MakeLocalTime(c.in);
        const DateTimeParts p = SplitLocalTime(t);
        EXPECT_EQ((std::array{p.Year, p.Month, p.Day, p.Hour, p.Minute, p.Second}),
                  (std::array{c.out.Year, c.out.Month, c.out.Day, c.out.Hour, c.out.Minute,
                              c.out.Second}));
        EXPECT_EQ(IsoWeekDay(t), c.weekDay);
        EXPECT_EQ(SecondOfDay(t), c.out.Hour * 3600 + c.out.Minute * 60 + c.out.Second);
    }
}

} // namespace
} // namespace lx::common
