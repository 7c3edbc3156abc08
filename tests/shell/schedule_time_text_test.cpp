#include "shell/ScheduleTimeText.h"

#include <gtest/gtest.h>

namespace lx::shell {
namespace {

TEST(ScheduleTimeText, ConvertsTheTimeFormsTheSettingsPageWrites) {
    const struct {
        const char* text;
        std::optional<int> seconds;
    } cases[] = {
        {"14:30", 14 * 3600 + 30 * 60},
        {"14:30:45", 14 * 3600 + 30 * 60 + 45},
        {" 9:05 ", 9 * 3600 + 5 * 60},
        {"00:00", 0},
        {"2:30 PM", 14 * 3600 + 30 * 60},
        {"2:30:10 pm", 14 * 3600 + 30 * 60 + 10},
        {"12:15 AM", 15 * 60},
        {"12:00 PM", 12 * 3600},
        {"7 AM", 7 * 3600},
        {"23:59:59", 86399},
        {"24:00", std::nullopt},
        {"13:00 PM", std::nullopt},
        {"12:60", std::nullopt},
        {"14", std::nullopt},
        {"14:", std::nullopt},
        {"14:30:", std::nullopt},
        {"1430", std::nullopt},
        {"14.30", std::nullopt},
        {"-1:00", std::nullopt},
        {"", std::nullopt},
        {"PM", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertTimeText(c.text), c.seconds) << '"' << c.text << '"';
}

TEST(ScheduleTimeText, MinuteAndDateTexts) {
    EXPECT_EQ(MinuteText(0), "00:00");
    EXPECT_EQ(MinuteText(14 * 3600 + 30 * 60 + 59), "14:30");
    EXPECT_EQ(DateStamp(common::MakeLocalTime({2024, 2, 9, 23, 0, 0})), "02/09/2024");
}

TEST(ScheduleTimeText, IntervalCounts) {
    EXPECT_EQ(IntervalCount("15"), 15);
    EXPECT_EQ(IntervalCount(" 15 "), 15);
    EXPECT_EQ(IntervalCount(""), 0);
    EXPECT_EQ(IntervalCount("1.5"), 0);
    EXPECT_EQ(IntervalCount("-3"), 0);
    EXPECT_EQ(IntervalCount("99999999999999999999"), 0);
    EXPECT_EQ(IntervalOf(10000, std::chrono::hours{1}).count(), 36000000000);
    EXPECT_EQ(IntervalOf(INT64_MAX / 2, std::chrono::hours{1}), std::chrono::milliseconds::max());
}

} // namespace
} // namespace lx::shell
