#pragma once
// "bho list [--json] | disable CLSID | enable CLSID | delete CLSID [--yes]", each change with an
// optional /reg:32 or /reg:64 for a class registered in both views: the browser helper objects
// as the BHO manager page shows and changes them. Exit code 0, 1 when nothing was changed (the
// reason is printed), 2 on a usage error.

#include "cli/Console.h"

#include <string>
#include <vector>

namespace lx::cli {

int runBho(const std::vector<std::string>& args, Console& io);

} // namespace lx::cli
