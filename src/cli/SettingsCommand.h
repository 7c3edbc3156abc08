#pragma once
// "settings get [NAME] | set NAME [VALUE...]": the values of the settings store by the names it
// stores them under ("backup_folder", "EnableLogging", "ScheduleType", "WeekDay3", ...), so
// that a script needs no window. A value that cannot be read as its kind prints as its default;
// a value that does not fit its kind is refused and nothing is written.
// Exit code 0, 1 when a value was refused, 2 on a usage error or an unknown name.

#include "cli/Console.h"

#include <string>
#include <vector>

namespace lx::cli {

int runSettings(const std::vector<std::string>& args, Console& io);

} // namespace lx::cli
