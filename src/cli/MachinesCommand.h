#pragma once
// "machines [--json]": the Wine prefixes found in the user's home, as "--machine" names them.

#include "cli/Console.h"
#include "platform/discovery/PrefixDiscovery.h"

#include <string>
#include <vector>

namespace lx::cli {

int runMachines(const std::vector<std::string>& args, const platform::DiscoveryPlaces& places,
                Console& io);

// "1.4 MB", "812 KB": the size column.
std::string sizeText(std::uintmax_t bytes);

} // namespace lx::cli
