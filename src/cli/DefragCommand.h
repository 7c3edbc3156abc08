#pragma once
// "defrag analyze [--json]": the hives with their sizes now and after compaction (copies saved,
// measured and deleted again). "defrag run [--yes]": compacts them; the machine loads the
// compact copies at its next restart. Exit code 0, 1 when a hive or the run failed, 2 on a
// usage error.

#include "cli/Console.h"

#include <string>
#include <vector>

namespace lx::cli {

int runDefrag(const std::vector<std::string>& args, Console& io);

} // namespace lx::cli
