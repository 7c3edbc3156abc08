#pragma once
// "restore-point list | create DESCRIPTION | remove SEQ | restore SEQ": the machine's System
// Restore points. Exit code 0, 1 when the service refused, 2 on a usage error.

#include "cli/Console.h"

#include <string>
#include <vector>

namespace lx::cli {

int runRestorePoint(const std::vector<std::string>& args, Console& io);

} // namespace lx::cli
