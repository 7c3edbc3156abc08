#pragma once
// The next scheduled run as the statistics file stores it (NEXT_SCAN_TIME).

#include "Common/SharedClock.h"
#include "shell/SchedulerSettings.h"

#include <chrono>
#include <optional>
#include <string>

namespace lx::shell {

// The moment of the next run for an enabled schedule of type 0 to 4 and any unknown type;
// nothing for type 5. interval is the timer's interval (types 0 and 1).
std::optional<common::LocalTime> NextRunTime(const SchedulerSettings& settings,
                                             common::LocalTime now,
                                             std::chrono::milliseconds interval);

// "Never" when the schedule is off, "On startup" for type 5, otherwise NextRunTime in the
// statistics file's time form.
std::string NextScanTimeText(const SchedulerSettings& settings, common::LocalTime now,
                             std::chrono::milliseconds interval);

} // namespace lx::shell
