#include "Common/StatTime.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

using namespace std::chrono;

LocalTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return MakeLocalTime({y, mo, d, h, mi, s});
}

TEST(StatTime, FormatIsMonthFirstQuotedToTheMinute) {
    EXPECT_EQ(FormatStatTime(At(2012, 12, 25, 10, 5, 59)), "'12/25/2012 10:05'");
    EXPECT_EQ(FormatStatTime(At(2024, 2, 29, 0, 0)), "'02/29/2024 00:00'");
    EXPECT_EQ(FormatStatTime(At(987, 1, 2, 23, 59)), "'01/02/0987 23:59'");
}

TEST(StatTime, ParsesMonthFirstForms) {
    const struct {
        const char* text;
        std::optional<LocalTime> time;
    } cases[] = {
        {"12/25/2012 10:05", At(2012, 12, 25, 10, 5)},
        {"'12/25/2012 10:05'", At(2012, 12, 25, 10, 5)},
        {"  1/5/2012 9:05:30 ", At(2012, 1, 5, 9, 5, 30)},
        {"02/29/2024", At(2024, 2, 29)},
        {"3/4/12 7:00", At(2012, 3, 4, 7, 0)},
        {"02/29/2023 10:00", std::nullopt}, // no such day
        {"13/01/2012 10:00", std::nullopt}, // month first: there is no month 13
        {"25.12.2012 10:05", std::nullopt},
        {"12/25/2012 24:00", std::nullopt},
        {"12/25/2012 10:", std::nullopt},
        {"12/25/2012 10:05 extra", std::nullopt},
        {"Never", std::nullopt},
        {"On startup", std::nullopt},
        {"", std::nullopt},
        {"123/1/2012", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseStatTime(c.text), c.time) << c.text;
}

TEST(StatTime, FormattedTimesReadBack) {
    for (const LocalTime t : {At(2012, 12, 25, 10, 5), At(2000, 1, 1), At(2038, 1, 19, 3, 14)})
        EXPECT_EQ(ParseStatTime(FormatStatTime(t)), t);
}

} // namespace
} // namespace lx::common
