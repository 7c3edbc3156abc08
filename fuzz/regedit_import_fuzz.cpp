// Any bytes as a registry editor file (REGEDIT5 in UTF-16LE or ANSI, REGEDIT4) imported into a
// fresh in-memory registry, as `reg import` and the editor's import do.

#include "FuzzFiles.h"
#include "backup/RegistryImport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lx::fuzz::freshMachine();
    (void)lx::backup::ImportRegistryText(lx::fuzz::asText(data, size));
    return 0;
}
