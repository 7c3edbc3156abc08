#include "shell/FolderCheck.h"

#include "platform/win32/FileApi.h"

namespace lx::shell {

std::string FolderProblem(std::string_view windowsPath) {
    const std::string folder(windowsPath);
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return "The folder \"" + folder + "\" does not exist";
    // Making a file is the only sure test: read-only bits say nothing about the host's rights.
    char probe[MAX_PATH] = {};
    if (GetTempFileNameA(folder.c_str(), "lvx", 0, probe) == 0)
        return "The folder \"" + folder + "\" cannot be written";
    DeleteFileA(probe);
    return {};
}

} // namespace lx::shell
