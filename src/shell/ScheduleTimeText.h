#pragma once
// The texts the scheduler compares and converts: times of day as the settings page stores them,
// the minute of a time as "hh:mm", the run stamp "mm/dd/yyyy", and interval counts.

#include "Common/SharedClock.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lx::shell {

// Seconds since midnight of a time text: "H:MM", "H:MM:SS", either with " AM"/" PM", or "H AM"
// (blanks around are ignored, AM/PM in any case). Nothing when the text is not a time.
std::optional<int> ConvertTimeText(std::string_view text);

// "hh:mm", two digits each, 24-hour clock.
std::string MinuteText(int secondOfDay);

// "mm/dd/yyyy".
std::string DateStamp(common::LocalTime t);

// A decimal count such as "Minutes" holds; 0 when the text is not a whole non-negative number.
std::int64_t IntervalCount(std::string_view text);

// count x unit, at most the largest millisecond count.
std::chrono::milliseconds IntervalOf(std::int64_t count, std::chrono::milliseconds unit);

} // namespace lx::shell
