#include "shell/SafeSettings.h"

#include "platform/registry/TRegistry.h"
#include "shell/ScheduleTimeText.h"

#include <charconv>

namespace lx::shell {

namespace {

template <class T, class Read> T readOr(Read read, T fallback) {
    try {
        return read();
    } catch (const platform::ERegistryException&) {
        return fallback;
    }
}

} // namespace

bool FlagOrDefault(const TNVLXSettings& s, bool (TNVLXSettings::*read)() const) {
    return readOr([&] { return (s.*read)(); }, false);
}

bool WeekDayOrDefault(const TNVLXSettings& s, int day) {
    return readOr([&] { return s.WeekDay(day); }, false);
}

int ScheduleTypeOrDefault(const TNVLXSettings& s) {
    const int type = readOr([&] { return s.ScheduleType(); }, kScheduleHours);
    return type >= kScheduleMinutes && type <= kScheduleWindowsStartup ? type : kScheduleHours;
}

int ScanTypeOrDefault(const TNVLXSettings& s) {
    const int type = readOr([&] { return s.ScanType(); }, -1);
    return type == 0 || type == 1 ? type : -1;
}

int MonthlyRunOrDefault(const TNVLXSettings& s) {
    const int month = readOr([&] { return s.MonthlyRun(); }, 0);
    return month >= 0 && month <= 12 ? month : 0;
}

std::optional<int> IntervalValue(std::string_view text) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
        value < kIntervalMin || value > kIntervalMax)
        return std::nullopt;
    return value;
}

std::string IntervalOrDefault(const TNVLXSettings& s, std::string (TNVLXSettings::*read)() const) {
    const std::string text = readOr([&] { return (s.*read)(); }, std::string());
    return IntervalValue(text) ? text : std::string();
}

std::string TimeOrDefault(const TNVLXSettings& s, std::string (TNVLXSettings::*read)() const) {
    const std::string text = readOr([&] { return (s.*read)(); }, std::string("00:00"));
    return ConvertTimeText(text) ? text : std::string("00:00");
}

std::string TextOrDefault(const TNVLXSettings& s, std::string (TNVLXSettings::*read)() const) {
    return readOr([&] { return (s.*read)(); }, std::string());
}

std::vector<std::string> ListOrDefault(const TNVLXSettings& s,
                                       std::vector<std::string> (TNVLXSettings::*read)() const) {
    return readOr([&] { return (s.*read)(); }, std::vector<std::string>());
}

} // namespace lx::shell
