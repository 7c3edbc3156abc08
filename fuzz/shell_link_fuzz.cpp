// Any bytes as a shell link (.lnk) file, and as a target ID list on its own.

#include "platform/files/ShellLinkBytes.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (const auto link = lx::platform::ParseShellLink(bytes))
        (void)lx::platform::ShellLinkFileBytes(*link);
    (void)lx::platform::PathFromIdList(bytes);
    return 0;
}
