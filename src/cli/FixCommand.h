#pragma once
// "fix": scans, then repairs every problem found as the Fix Errors action does with every row
// ticked: restore point, registry backup, archive of the configuration files, deletions.
// Exit code 0 when the repair ran (or nothing was found), 1 when it was declined or a backup
// failed, 2 on a usage or scan error.

#include "cli/Console.h"

#include <string>
#include <vector>

namespace lx::cli {

// Parses "fix [--sections LIST] [--yes] [--pause]" and runs it on the installed machine.
int runFix(const std::vector<std::string>& args, Console& io);

} // namespace lx::cli
