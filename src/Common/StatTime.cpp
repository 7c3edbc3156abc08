#include "Common/StatTime.h"

#include "Common/StatIniText.h"

#include <cstdio>

namespace lx::common {

namespace {

// Reads 1..maxDigits digits; false when there is none.
bool ReadNumber(std::string_view& s, int maxDigits, int& out) {
    int n = 0;
    int digits = 0;
    while (digits < maxDigits && !s.empty() && s.front() >= '0' && s.front() <= '9') {
        n = n * 10 + (s.front() - '0');
        s.remove_prefix(1);
        ++digits;
    }
    out = n;
    return digits > 0 && (s.empty() || s.front() < '0' || s.front() > '9');
}

bool Expect(std::string_view& s, char c) {
    if (s.empty() || s.front() != c)
        return false;
    s.remove_prefix(1);
    return true;
}

} // namespace

std::string FormatStatTime(LocalTime t) {
    const DateTimeParts p = SplitLocalTime(t);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "'%02d/%02d/%04d %02d:%02d'", p.Month, p.Day, p.Year,
                  p.Hour, p.Minute);
    return buffer;
}

std::optional<LocalTime> ParseStatTime(std::string_view text) {
    const std::string unquoted = StatTrimValue(text);
    std::string_view s = unquoted;
    DateTimeParts p;
    if (!ReadNumber(s, 2, p.Month) || !Expect(s, '/') || !ReadNumber(s, 2, p.Day) ||
        !Expect(s, '/'))
        return std::nullopt;
    const std::size_t before = s.size();
    if (!ReadNumber(s, 4, p.Year))
        return std::nullopt;
    if (before - s.size() <= 2)
        p.Year += 2000;
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    if (!s.empty()) {
        if (!ReadNumber(s, 2, p.Hour) || !Expect(s, ':') || !ReadNumber(s, 2, p.Minute))
            return std::nullopt;
        if (!s.empty() && (!Expect(s, ':') || !ReadNumber(s, 2, p.Second)))
            return std::nullopt;
        if (!s.empty())
            return std::nullopt;
    }
    using namespace std::chrono;
    const year_month_day ymd{year{p.Year}, month{static_cast<unsigned>(p.Month)},
                             day{static_cast<unsigned>(p.Day)}};
    if (!ymd.ok() || p.Hour > 23 || p.Minute > 59 || p.Second > 59)
        return std::nullopt;
    return MakeLocalTime(p);
}

} // namespace lx::common
