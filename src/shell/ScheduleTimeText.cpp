#include "shell/ScheduleTimeText.h"

#include "platform/text/Encoding.h"

#include <charconv>
#include <cstdio>

namespace lx::shell {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// One or two digits.
bool ReadPart(std::string_view& s, int& out) {
    int n = 0;
    int digits = 0;
    while (!s.empty() && s.front() >= '0' && s.front() <= '9' && digits < 2) {
        n = n * 10 + (s.front() - '0');
        s.remove_prefix(1);
        ++digits;
    }
    out = n;
    return digits > 0 && (s.empty() || s.front() < '0' || s.front() > '9');
}

} // namespace

std::optional<int> ConvertTimeText(std::string_view text) {
    std::string_view s = Trim(text);
    int meridiem = 0; // 0 none, 1 AM, 2 PM
    if (s.size() >= 2) {
        const std::string suffix = text::asciiUpper(s.substr(s.size() - 2));
        if (suffix == "AM" || suffix == "PM") {
            meridiem = suffix == "AM" ? 1 : 2;
            s = Trim(s.substr(0, s.size() - 2));
        }
    }
    int hour = 0, minute = 0, second = 0;
    if (!ReadPart(s, hour))
        return std::nullopt;
    const bool hourOnly = s.empty();
    if (hourOnly && meridiem == 0)
        return std::nullopt;
    if (!hourOnly) {
        if (s.front() != ':')
            return std::nullopt;
        s.remove_prefix(1);
        if (!ReadPart(s, minute))
            return std::nullopt;
        if (!s.empty()) {
            if (s.front() != ':')
                return std::nullopt;
            s.remove_prefix(1);
            if (!ReadPart(s, second))
                return std::nullopt;
        }
    }
    if (meridiem != 0) {
        if (hour > 12)
            return std::nullopt;
        if (hour == 12)
            hour = 0;
        if (meridiem == 2)
            hour += 12;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    return hour * 3600 + minute * 60 + second;
}

std::string MinuteText(int secondOfDay) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", (secondOfDay / 3600) % 24,
                  (secondOfDay / 60) % 60);
    return buffer;
}

std::string DateStamp(common::LocalTime t) {
    const common::DateTimeParts p = common::SplitLocalTime(t);
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", p.Month, p.Day, p.Year);
    return buffer;
}

std::int64_t IntervalCount(std::string_view text) {
    const std::string_view s = Trim(text);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || value < 0)
        return 0;
    return value;
}

std::chrono::milliseconds IntervalOf(std::int64_t count, std::chrono::milliseconds unit) {
    std::int64_t ms = 0;
    if (__builtin_mul_overflow(count, unit.count(), &ms))
        return std::chrono::milliseconds::max();
    return std::chrono::milliseconds{ms};
}

} // namespace lx::shell
