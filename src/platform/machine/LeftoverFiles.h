#pragma once
// Files a killed process of ours left behind: temporary hive files (".<hive>.<pid>.<n>.tmp"
// beside the hive) and restore points it was still making ("<prefix><pid>-..." in the restore
// folder). Removed when a machine opens; only names of ours, and only of processes that ended.

#include <filesystem>

namespace lx::platform {

// A restore point in the making: "<machine>/.lumivex/restore/<prefix><pid>-<n>".
inline constexpr const char* kPartialRestorePointPrefix = ".partial-";

// Returns how many were removed.
int removeLeftoverFiles(const std::filesystem::path& machineDir);

} // namespace lx::platform
