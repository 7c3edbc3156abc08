#pragma once
// Where Wine keeps the fonts it serves to every prefix ("coure.fon", "sserife.fon" ...): the
// font folder of the Wine installation on the host, which the prefix's own fonts folder lacks.
//
//   wineFonts=PATH   in the machine's facts: a further such folder (relative to the machine)

#include "platform/system/MachineFacts.h"

#include <filesystem>
#include <string>
#include <vector>

namespace lx::platform {

// The existing folders: the one the facts name, then "<prefix>/share/wine/fonts" of the
// `wine` program on the host's PATH (as found and with its links resolved).
std::vector<std::string> wineFontFolders(const std::filesystem::path& machineDir,
                                         const MachineFacts& facts);

} // namespace lx::platform
