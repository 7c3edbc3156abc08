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

// The folder `arg` names: an existing folder, else the prefix discovery finds by that name (a
// name may hold a '/'), else `arg` itself when it looks like a path. Nothing, with `error`,
// when it is neither.
std::optional<std::filesystem::path>
resolveMachineArgument(const std::string& arg, const DiscoveryPlaces& places, std::string& error);

// The name to show for an open machine: the demo's, a found prefix's, else the folder's name.
std::string machineDisplayName(const std::filesystem::path& dir,
                               const std::filesystem::path& demoDir,
                               const std::vector<FoundPrefix>& found);

// Whether two folders are the same one (through symlinks); false when either is missing.
bool sameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace lx::platform
