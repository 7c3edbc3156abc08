// Any bytes as a configuration-file archive (".bcr") restored into a scratch folder of a small
// machine: the entries' names, sizes, chunks and zlib streams all come from the input.

#include "FuzzFiles.h"
#include "backup/BackupFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    lx::fuzz::freshMachine();
    lx::backup::TNVLXBackupFile archive;
    archive.ArchiveStream().Assign(std::string(lx::fuzz::asText(data, size)));
    try {
        (void)archive.Restore(std::string(lx::backup::kStreamArchiveName), "C:\\restored");
    } catch (const lx::backup::EBackupFileError&) {
        // A header or signature it cannot read: the page shows the text.
    }
    return 0;
}
