#pragma once
// "reg query | add | delete" on the open machine, shaped like Windows' reg.exe so that scripts
// and habits carry over and output compares line for line.

#include "cli/Console.h"

#include <string>
#include <vector>

namespace lx::cli {

// args: everything after "reg". Returns the exit code (0 success, 1 failure).
int runReg(const std::vector<std::string>& args, Console& io);

} // namespace lx::cli
