#pragma once
// Machines by the names users know them by: "--machine" accepts a folder or the name of a
// prefix discovery finds, and windows show the open machine by its name.

#include "platform/discovery/PrefixDiscovery.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lx::platform {

inline constexpr const char* kDemoMachineName = "Demo machine";

// A folder when `arg` names an existing folder or looks like a path (has a '/'); else the
// folder of the prefix discovery finds by that name. Nothing, with `error`, when neither.
std::optional<std::filesystem::path>
resolveMachineArgument(const std::string& arg, const DiscoveryPlaces& places, std::string& error);

// The name to show for an open machine: the demo's, a found prefix's, else the folder's name.
std::string machineDisplayName(const std::filesystem::path& dir,
                               const std::filesystem::path& demoDir,
                               const std::vector<FoundPrefix>& found);

// Whether two folders are the same one (through symlinks); false when either is missing.
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace lx::platform
