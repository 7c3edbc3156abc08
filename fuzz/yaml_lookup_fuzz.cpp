// Any bytes as a Bottles bottle file or a Lutris game file.

#include "platform/discovery/YamlLookup.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)lx::platform::yamlScalarAt(text, {"Name"});
    (void)lx::platform::yamlScalarAt(text, {"game", "prefix"});
    return 0;
}
