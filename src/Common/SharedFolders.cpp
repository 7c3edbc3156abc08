#include "Common/SharedFolders.h"

namespace lx::common {

bool FolderIsEmpty(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec)
        return false;
    return it == std::filesystem::directory_iterator();
}

} // namespace lx::common
