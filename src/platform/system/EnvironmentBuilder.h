#pragma once
// The environment block a 32-bit process starts with on a machine: Windows' own variables
// (from the registry where Windows keeps them, else Windows' and Wine's defaults), then
// HKLM\...\Session Manager\Environment, HKCU\Volatile Environment and HKCU\Environment, with
// REG_EXPAND_SZ values expanded against the variables defined before them and once more at the
// end, so that values may refer to one another in any order.

#include "platform/files/FileSystem.h"
#include "platform/system/Environment.h"
#include "platform/system/MachineFacts.h"
#include "platform/system/RegistryReader.h"

namespace lx::platform {

Environment buildEnvironment(const RegistryReader& registry, MachineArch arch,
                             const MachineFacts& facts);

} // namespace lx::platform
