#pragma once
// "exclusions list [KIND] | add KIND ENTRY | remove KIND ENTRY": the three exclusion lists
// (KIND drive, key or folder), written as the settings page writes them. An empty or duplicate
// entry is not added; a key written with a short root (HKLM\...) is kept with the root in full,
// as the scanners compare full key paths.
// Exit code 0, 1 when an entry was refused or not found, 2 on a usage error.

#include "cli/Console.h"

#include <string>
#include <vector>

namespace lx::cli {

int runExclusions(const std::vector<std::string>& args, Console& io);

} // namespace lx::cli
