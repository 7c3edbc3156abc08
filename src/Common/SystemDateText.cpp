#include "Common/SystemDateText.h"

#include "platform/win32/RegistryApi.h"

#include <array>
#include <cstdio>

namespace lx::common {

namespace {

constexpr std::array<const char*, 12> kMonths = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};

std::string number(int v, std::size_t width) {
    std::string s = std::to_string(v);
    while (s.size() < width)
        s.insert(s.begin(), '0');
    return s;
}

std::string userPattern(const char* name, std::string_view fallback) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\International", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS)
        return std::string(fallback);
    char buffer[128] = {};
    DWORD size = sizeof buffer - 1, type = 0;
    const LONG rc =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ || buffer[0] == '\0')
        return std::string(fallback);
    return buffer;
}

} // namespace

std::string FormatWithPattern(LocalTime t, std::string_view pattern) {
    const DateTimeParts p = SplitLocalTime(t);
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        if (c == '\'') {
            const std::size_t end = pattern.find('\'', i + 1);
            const std::size_t stop = end == std::string_view::npos ? pattern.size() : end;
            out.append(pattern.substr(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        const int hour12 = p.Hour % 12 == 0 ? 12 : p.Hour % 12;
        switch (c) {
        case 'd':
            out += number(p.Day, run >= 2 ? 2 : 1);
            break;
        case 'M':
            if (run >= 4)
                out += kMonths[p.Month - 1];
            else if (run == 3)
                out += std::string(kMonths[p.Month - 1]).substr(0, 3);
            else
                out += number(p.Month, run);
            break;
        case 'y':
            out += run >= 3 ? number(p.Year, 4) : number(p.Year % 100, 2);
            break;
        case 'h':
            out += number(hour12, run >= 2 ? 2 : 1);
            break;
        case 'H':
            out += number(p.Hour, run >= 2 ? 2 : 1);
            break;
        case 'm':
            out += number(p.Minute, run >= 2 ? 2 : 1);
            break;
        case 's':
            out += number(p.Second, run >= 2 ? 2 : 1);
            break;
        case 't':
            out += run >= 2 ? (p.Hour < 12 ? "AM" : "PM") : (p.Hour < 12 ? "A" : "P");
            break;
        default:
            out.append(run, c);
        }
        i += run;
    }
    return out;
}

std::string SystemDateTimeText(LocalTime t) {
    return FormatWithPattern(t, userPattern("sShortDate", kDefaultShortDate)) + " " +
           FormatWithPattern(t, userPattern("sTimeFormat", kDefaultLongTime));
}

std::string SystemShortDateText(LocalTime t) {
    return FormatWithPattern(t, userPattern("sShortDate", kDefaultShortDate));
}

} // namespace lx::common
