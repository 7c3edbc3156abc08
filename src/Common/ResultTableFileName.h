#pragma once
// Names of scheduled-scan result files: "LXSO_<year><month><day>_<hour><minute><second>.csv",
// numbers without leading zeros.

#include "Common/SharedClock.h"

#include <filesystem>
#include <string>

namespace lx::common {

std::string ResultFileName(LocalTime scanStart);

// The result file path for a scan started at scanStart in the folder. Numbers without leading
// zeros can give two moments the same name (01:15:03 and 11:05:03 both give "1153"); when that
// file already exists, "_2", "_3", ... is added before ".csv" so that no earlier result is lost.
std::filesystem::path NewResultFilePath(const std::filesystem::path& folder, LocalTime scanStart);

} // namespace lx::common
