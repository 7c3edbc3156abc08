#pragma once
// "reg query KEY /f TEXT [/k] [/v] [/d] [/e] [/c] [/s] [/t TYPES] [/reg:32|/reg:64]": finds key
// names, value names and data holding the text, printed as Windows' reg.exe prints a search,
// ending in "End of search: N match(es) found.".

#include "cli/Console.h"

#include <string>
#include <vector>

namespace lx::cli {

// True when "reg query" arguments ask for a search (hold "/f").
bool isRegFind(const std::vector<std::string>& args);

// args: everything after "reg" ("query" first). Returns the exit code (0 success, 1 failure).
int runRegFind(const std::vector<std::string>& args, Console& io);

} // namespace lx::cli
