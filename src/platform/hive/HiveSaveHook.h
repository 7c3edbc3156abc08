#pragma once
// Test hook into saveHiveFile: lets a test fail or interrupt a save at a given step.

#include <filesystem>
#include <functional>

namespace lx::platform {

enum class HiveSaveStep {
    Written,      // the text is in the temporary file, not yet flushed
    BeforeRename, // flushed and closed, about to replace the hive
};

// Called with the step and the temporary file; returning false makes the save fail there.
using HiveSaveHook = std::function<bool(HiveSaveStep, const std::filesystem::path& tempFile)>;

// Installs the hook for every later save (an empty one removes it). For tests only.
void setHiveSaveHook(HiveSaveHook hook);

} // namespace lx::platform
