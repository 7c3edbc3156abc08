#pragma once
// "lumivex-cli startup ...": the programs Windows starts at log-on, as the startup manager page
// lists them: list [--json], disable|enable|remove NAME, add NAME COMMAND [--all-users]
// [/reg:32 | /reg:64].

#include "cli/Console.h"

#include <string>
#include <vector>

namespace lx::cli {

// args: everything after "startup".
int runStartup(const std::vector<std::string>& args, Console& io);

} // namespace lx::cli
