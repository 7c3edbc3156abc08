#pragma once
// "lumivex-cli monitor [KEY ...] [--json]": watches registry keys on the open machine and prints
// each change record as it is found, until interrupted. Keys come from the arguments (reg.exe
// names such as HKCU\Software\X) or, without them, from "regmonitor.dat". Changes that other
// programs write into the machine's hive files are seen too.

#include "cli/Console.h"

#include <functional>
#include <string>
#include <vector>

namespace lx::cli {

// One change record (five lines) as printed: fields separated by tabs, or a JSON object.
std::string monitorRecordLine(const std::vector<std::string>& record, bool json);

// args: everything after "monitor". `until` blocks until the watch should end (the program: an
// interrupt); the tests pass their own.
int runMonitor(const std::vector<std::string>& args, Console& io,
               const std::function<void()>& until = {});

} // namespace lx::cli
