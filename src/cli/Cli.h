#pragma once
// lumivex-cli: global options, opening the machine, and dispatch to the commands.

#include "cli/Console.h"

#include <string>
#include <vector>

namespace lx::cli {

// Writes what the open machine holds (the interrupt handler calls it before the process ends).
bool flushOpenMachine();

// args: the command line without the program name. Returns the exit code.
int runCli(const std::vector<std::string>& args, Console& io);

} // namespace lx::cli
