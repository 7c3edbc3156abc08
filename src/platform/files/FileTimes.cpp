#include "platform/files/FileTimes.h"

namespace lx::platform {

namespace {

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerDay = 864'000'000'000;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kDaysTo1970 = 134774;

// Days since 1970-01-01 of a proleptic Gregorian date (Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

std::int64_t currentUtcOffsetSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_gmtoff;
}

} // namespace

std::uint64_t fileTimeFromTimespec(const timespec& ts) {
    const std::int64_t ticks =
        static_cast<std::int64_t>(ts.tv_sec) * static_cast<std::int64_t>(kTicksPerSecond) +
        ts.tv_nsec / 100 + static_cast<std::int64_t>(kFileTimeUnixEpoch);
    return ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks);
}

timespec timespecFromFileTime(std::uint64_t fileTime) {
    const std::int64_t rel =
        static_cast<std::int64_t>(fileTime) - static_cast<std::int64_t>(kFileTimeUnixEpoch);
    std::int64_t sec = rel / static_cast<std::int64_t>(kTicksPerSecond);
    std::int64_t rem = rel % static_cast<std::int64_t>(kTicksPerSecond);
    if (rem < 0) {
        rem += kTicksPerSecond;
        --sec;
    }
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(sec);
    ts.tv_nsec = static_cast<long>(rem * 100);
    return ts;
}

std::uint64_t fileTimeToLocal(std::uint64_t utc) {
    const std::int64_t shifted =
        static_cast<std::int64_t>(utc) +
        currentUtcOffsetSeconds() * static_cast<std::int64_t>(kTicksPerSecond);
    return shifted < 0 ? 0 : static_cast<std::uint64_t>(shifted);
}

std::uint64_t localFileTimeToUtc(std::uint64_t local) {
    const std::int64_t shifted =
        static_cast<std::int64_t>(local) -
        currentUtcOffsetSeconds() * static_cast<std::int64_t>(kTicksPerSecond);
    return shifted < 0 ? 0 : static_cast<std::uint64_t>(shifted);
}

std::optional<CalendarTime> calendarFromFileTime(std::uint64_t fileTime) {
    if (fileTime >= 0x8000000000000000ull)
        return std::nullopt;
    const auto ticks = static_cast<std::int64_t>(fileTime);
    const std::int64_t days = ticks / kTicksPerDay;
    const std::int64_t inDay = ticks % kTicksPerDay;
    CalendarTime c;
    civilFromDays(days - kDaysTo1970, c.year, c.month, c.day);
    c.dayOfWeek = static_cast<int>((days + 1) % 7); // 1601-01-01 was a Monday
    const std::int64_t ms = inDay / 10'000;
    c.hour = static_cast<int>(ms / 3'600'000);
    c.minute = static_cast<int>(ms / 60'000 % 60);
    c.second = static_cast<int>(ms / 1000 % 60);
    c.milliseconds = static_cast<int>(ms % 1000);
    return c;
}

std::optional<std::uint64_t> fileTimeFromCalendar(const CalendarTime& c) {
    if (c.year < 1601 || c.year > 30827 || c.month < 1 || c.month > 12 || c.day < 1 ||
        c.day > daysInMonth(c.year, c.month) || c.hour < 0 || c.hour > 23 || c.minute < 0 ||
        c.minute > 59 || c.second < 0 || c.second > 59 || c.milliseconds < 0 ||
        c.milliseconds > 999)
        return std::nullopt;
    const std::int64_t days =
        daysFromCivil(c.year, static_cast<unsigned>(c.month), static_cast<unsigned>(c.day)) +
        kDaysTo1970;
    const std::int64_t ms =
        ((static_cast<std::int64_t>(c.hour) * 60 + c.minute) * 60 + c.second) * 1000 +
        c.milliseconds;
    return static_cast<std::uint64_t>(days * kTicksPerDay + ms * 10'000);
}

std::optional<DosDateTime> dosDateTimeFromFileTime(std::uint64_t fileTime) {
    const auto c = calendarFromFileTime(fileTime);
    if (!c || c->year < 1980 || c->year > 2107)
        return std::nullopt;
    DosDateTime dos;
    dos.date = static_cast<std::uint16_t>(((c->year - 1980) << 9) | (c->month << 5) | c->day);
    dos.time = static_cast<std::uint16_t>((c->hour << 11) | (c->minute << 5) | (c->second / 2));
    return dos;
}

std::optional<std::uint64_t> fileTimeFromDosDateTime(DosDateTime dos) {
    CalendarTime c;
    c.year = 1980 + (dos.date >> 9);
    c.month = (dos.date >> 5) & 0x0F;
    c.day = dos.date & 0x1F;
    c.hour = dos.time >> 11;
    c.minute = (dos.time >> 5) & 0x3F;
    c.second = (dos.time & 0x1F) * 2;
    return fileTimeFromCalendar(c);
}

} // namespace lx::platform
