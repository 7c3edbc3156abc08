#pragma once
// Shell special folders (CSIDL values): the user's from HKCU's "User Shell Folders" (expanded)
// or "Shell Folders", the common ones from the same keys under HKLM, each with Windows'
// default when the registry lacks it; the system's own folders from the environment.

#include "platform/files/FileSystem.h"
#include "platform/system/Environment.h"
#include "platform/system/RegistryReader.h"

#include <optional>
#include <string>

namespace lx::platform {

// Nothing for a CSIDL this machine does not know. CSIDL_FLAG_* bits are ignored.
std::optional<std::string> specialFolderPath(int csidl, const Environment& env,
                                             const RegistryReader& registry, MachineArch arch);

} // namespace lx::platform
