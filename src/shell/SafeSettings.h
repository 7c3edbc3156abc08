#pragma once
// Reads of the settings store that never fail: a value stored with the wrong registry type, or
// holding something its control cannot show, reads as the value's default. The settings page and
// the command line read through these, so a damaged value never keeps either from opening.

#include "shell/LXSettings.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::shell {

inline constexpr int kIntervalMin = 1;
inline constexpr int kIntervalMax = 10000;

bool FlagOrDefault(const TNVLXSettings& s, bool (TNVLXSettings::*read)() const);
bool WeekDayOrDefault(const TNVLXSettings& s, int day);
// 0 to 5, else 1 (hours).
int ScheduleTypeOrDefault(const TNVLXSettings& s);
// 0 or 1, else -1.
int ScanTypeOrDefault(const TNVLXSettings& s);
// 0 (never checked) to 12, else 0.
int MonthlyRunOrDefault(const TNVLXSettings& s);
// "Minutes" and "Hours": a whole number 1 to 10000, else the empty text.
std::string IntervalOrDefault(const TNVLXSettings& s, std::string (TNVLXSettings::*read)() const);
// "Daily", "Weekly", "Monthly": a text that converts to a time of day, else "00:00".
std::string TimeOrDefault(const TNVLXSettings& s, std::string (TNVLXSettings::*read)() const);
// Any other text value ("backup_folder", "TimeValue"): empty when it cannot be read.
std::string TextOrDefault(const TNVLXSettings& s, std::string (TNVLXSettings::*read)() const);
std::vector<std::string> ListOrDefault(const TNVLXSettings& s,
                                       std::vector<std::string> (TNVLXSettings::*read)() const);

// The whole number an interval text holds when it lies in 1 to 10000.
std::optional<int> IntervalValue(std::string_view text);

} // namespace lx::shell
