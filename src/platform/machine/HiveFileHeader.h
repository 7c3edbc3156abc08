#pragma once
// Reading only the header of a hive file: which tree it belongs to and its architecture, needed
// before the registry that will hold it is made.

#include "platform/hive/HiveText.h"

#include <filesystem>
#include <optional>
#include <string>

namespace lx::platform {

// Null with `error` ("<file>:<line>: ...") when the file is not a registry file.
std::optional<HiveHeader> readHiveFileHeader(const std::filesystem::path& file, std::string& error);

} // namespace lx::platform
