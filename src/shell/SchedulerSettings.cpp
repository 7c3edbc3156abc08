#include "shell/SchedulerSettings.h"

namespace lx::shell {

bool MemorySchedulerSettings::WeekDay(int day) const {
    return day >= 1 && day <= 7 && values_.WeekDay[static_cast<std::size_t>(day - 1)];
}

} // namespace lx::shell
