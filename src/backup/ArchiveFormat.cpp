#include "backup/ArchiveFormat.h"

#include <array>

namespace lx::backup {

std::string_view BackupErrorText(int code) {
    static constexpr std::array<std::string_view, 7> kTexts{
        "Cannot read file",
        "Overwriting file failed",
        "Cannot read archive",
        "Cannot write to archive",
        "Invalid archive type",
        "Compression error",
        "Cannot create temporary file to save the file IDs",
    };
    if (code < 1 || code > static_cast<int>(kTexts.size()))
        return {};
    return kTexts[static_cast<std::size_t>(code - 1)];
}

} // namespace lx::backup
