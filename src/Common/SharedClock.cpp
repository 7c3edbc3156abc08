#include "Common/SharedClock.h"

#include <ctime>

namespace lx::common {

using namespace std::chrono;

DateTimeParts SplitLocalTime(LocalTime t) {
    const auto dayStart = floor<days>(t);
    const year_month_day ymd{dayStart};
    const hh_mm_ss hms{t - dayStart};
    return {static_cast<int>(ymd.year()),
            static_cast<int>(unsigned(ymd.month())),
            static_cast<int>(unsigned(ymd.day())),
            static_cast<int>(hms.hours().count()),
            static_cast<int>(hms.minutes().count()),
            static_cast<int>(hms.seconds().count())};
}

LocalTime MakeLocalTime(const DateTimeParts& p) {
    // Normalise the month first, then let day arithmetic carry the rest.
    const int monthIndex = p.Month - 1;
    const int yearCarry = monthIndex >= 0 ? monthIndex / 12 : -((11 - monthIndex) / 12);
    const int month = monthIndex - yearCarry * 12 + 1;
    const local_days first{year{p.Year + yearCarry} / month / 1};
    return first + days{p.Day - 1} + hours{p.Hour} + minutes{p.Minute} + seconds{p.Second};
}

int IsoWeekDay(LocalTime t) {
    return static_cast<int>(weekday{floor<days>(t)}.iso_encoding());
}

int SecondOfDay(LocalTime t) {
    return static_cast<int>((t - floor<days>(t)).count());
}

LocalTime SystemLocalClock::Now() const {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return MakeLocalTime(
        {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

const LocalClock& SystemClock() {
    static const SystemLocalClock clock;
    return clock;
}

} // namespace lx::common
