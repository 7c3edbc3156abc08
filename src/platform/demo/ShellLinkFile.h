#pragma once
// The bytes of a minimal shell link (.lnk) file: the fixed header and a LinkInfo block naming a
// local target path, which is all a shortcut reader needs to answer the target.

#include <cstdint>
#include <string>
#include <string_view>

namespace lx::platform::demo {

// targetAnsi: the target's full Windows path in Windows-1252 ("C:\Program Files\...\tray.exe").
std::string shellLinkBytes(std::string_view targetAnsi, std::uint32_t targetSize,
                           std::uint64_t fileTime);

} // namespace lx::platform::demo
