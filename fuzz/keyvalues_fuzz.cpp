// Any bytes as a Steam library or app manifest file.

#include "platform/discovery/KeyValuesText.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    // The tree is walked only when parsing succeeds: each child of the root's libraryfolders node
    // has its path value looked up, and a missing node skips the walk.
    if (const auto root = lx::platform::parseKeyValues(text, &error)) {
        if (const auto* list = root->child("libraryfolders"))
            for (const auto& entry : list->children)
                (void)entry.valueOf("path");
    }
    return 0;
}
