#pragma once
// The statistics file's time form: "mm/dd/yyyy hh:mm" in single quotes, always with "/" and ":"
// whatever the regional settings, and its month-first reading.

#include "Common/SharedClock.h"

#include <optional>
#include <string>
#include <string_view>

namespace lx::common {

// '12/25/2012 10:05' (quotes included), seconds dropped.
std::string FormatStatTime(LocalTime t);

// Month first, "/" between date parts, ":" between time parts, time optional, seconds optional;
// blanks and one pair of enclosing quotes are ignored. A two-digit year means 20yy. Nothing when
// the text is not such a date or names no real day.
std::optional<LocalTime> ParseStatTime(std::string_view text);

} // namespace lx::common
