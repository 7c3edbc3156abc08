#pragma once
// Folder checks on host paths.

#include <filesystem>

namespace lx::common {

// True when the folder can be listed and holds no entry at all; false when it holds something,
// is missing, is not a folder or cannot be listed.
bool FolderIsEmpty(const std::filesystem::path& folder);

} // namespace lx::common
