// Any bytes as a PE file: its version block and icon groups, as the version calls and the file
// icons read them.

#include "platform/pe/IconGroup.h"
#include "platform/pe/PeFile.h"
#include "platform/pe/VersionBlock.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace pe = lx::platform::pe;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The bytes as a version block on their own, then as a whole file.
    (void)pe::fixedFileInfo(bytes);
    for (std::uint32_t t : pe::versionTranslations(bytes))
        (void)pe::versionString(bytes, t, u"FileVersion");
    (void)pe::icoSingleImage(bytes, 0);
    const auto file = pe::PeFile::open(std::make_shared<pe::MemoryBytes>(bytes));
    if (!file)
        return 0;
    for (const auto& entry : file->resources(pe::kRtVersion)) {
        if (const auto block = file->data(entry)) {
            (void)pe::fixedFileInfo(*block);
            for (std::uint32_t t : pe::versionTranslations(*block))
                (void)pe::versionString(*block, t, u"CompanyName");
        }
    }
    (void)pe::holdsIcon(*file);
    (void)pe::icoForSize(*file, 0, 16);
    (void)pe::icoForSize(*file, 1, 32);
    return 0;
}
