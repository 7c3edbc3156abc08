// Any bytes as a registry backup file (".bck", in its stored form) restored into a fresh
// in-memory registry, as the backups page restores one.

#include "FuzzFiles.h"
#include "backup/RegistryImport.h"
#include "backup/StoredForm.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = lx::fuzz::asText(data, size);
    // The stored form is a shift of every byte: it must give the bytes back.
    if (lx::backup::ToStoredForm(lx::backup::FromStoredForm(bytes)) != bytes)
        std::abort();
    lx::fuzz::freshMachine();
    lx::fuzz::scratchFile("machine/drive_c/windows/temp/fuzz.bck", bytes);
    (void)lx::backup::ImportBackupFile("C:\\windows\\temp\\fuzz.bck");
    return 0;
}
