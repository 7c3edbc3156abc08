#pragma once
// Conversions between host times and Windows' FILETIME (100 ns units since 1601-01-01 UTC) and
// the packed DOS date and time (two-second resolution, local time, years 1980 to 2107).

#include <cstdint>
#include <ctime>
#include <optional>

namespace lx::platform {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
inline constexpr std::uint64_t kFileTimeUnixEpoch = 116444736000000000ull;

std::uint64_t fileTimeFromTimespec(const timespec& ts);
timespec timespecFromFileTime(std::uint64_t fileTime);

// UTC <-> local FILETIME with the host's current offset from UTC (as Windows does: the offset in
// force now, not the one of that moment).
std::uint64_t fileTimeToLocal(std::uint64_t utc);
std::uint64_t localFileTimeToUtc(std::uint64_t local);

struct DosDateTime {
    std::uint16_t date = 0; // bits 15-9 year-1980, 8-5 month, 4-0 day
    std::uint16_t time = 0; // bits 15-11 hour, 10-5 minute, 4-0 second/2
};

// From a FILETIME taken as a calendar time without zone conversion (pass a local FILETIME to
// get what FileTimeToDosDateTime gives). Nothing outside 1980-2107.
std::optional<DosDateTime> dosDateTimeFromFileTime(std::uint64_t fileTime);
// Nothing for an impossible date or time (month 0, day 31 of a 30-day month, hour 24...).
std::optional<std::uint64_t> fileTimeFromDosDateTime(DosDateTime dos);

// Calendar fields of a FILETIME (no zone conversion) and back.
struct CalendarTime {
    int year = 1601, month = 1, dayOfWeek = 1, day = 1, hour = 0, minute = 0, second = 0,
        milliseconds = 0;
};
std::optional<CalendarTime> calendarFromFileTime(std::uint64_t fileTime);
std::optional<std::uint64_t> fileTimeFromCalendar(const CalendarTime& c);

} // namespace lx::platform
