#pragma once
// "uninstall list [--json]" and "uninstall run NAME|KEY [--modify] [--yes]": the installed
// programs as the uninstall manager lists them (sizes after the folder search, the icon file
// found), and running a program's uninstall or modify command under Wine, with the offer to
// remove what it left behind. Exit code 0, 1 when the program or its command could not be
// found or started, 2 on a usage error.

#include "cli/Console.h"

#include <string>
#include <vector>

namespace lx::cli {

int runUninstall(const std::vector<std::string>& args, Console& io);

} // namespace lx::cli
