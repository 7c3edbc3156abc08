#pragma once
// "machine create": making demo machines.

#include "cli/Console.h"

#include <filesystem>
#include <string>
#include <vector>

namespace lx::cli {

int runMachineCommand(const std::vector<std::string>& args, Console& io);
// Makes the demo machine the program uses when no machine is named.
int createDefaultDemoMachine(const std::filesystem::path& dir, Console& io);

} // namespace lx::cli
