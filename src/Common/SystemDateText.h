#pragma once
// Dates and times as the system writes them: the user's short date, a blank and the long time,
// with the patterns of "Control Panel\International" (sShortDate, sTimeFormat).

#include "Common/SharedClock.h"

#include <string>
#include <string_view>

namespace lx::common {

inline constexpr std::string_view kDefaultShortDate = "M/d/yyyy";
inline constexpr std::string_view kDefaultLongTime = "h:mm:ss tt";

// Formats with a Windows date/time pattern: d dd M MM MMM MMMM yy yyyy h hh H HH m mm s ss t tt,
// text in single quotes taken as written, anything else copied.
std::string FormatWithPattern(LocalTime t, std::string_view pattern);
// Short date, a blank and long time, with the current user's patterns.
std::string SystemDateTimeText(LocalTime t);
// The current user's short date alone.
std::string SystemShortDateText(LocalTime t);

} // namespace lx::common
