#pragma once
// Where an installed program lives and how much room it takes: the program folder found from
// the install location, the Program Files folder names, the uninstall command or the readme,
// and the size of the files directly in that folder. Paths are Windows paths of the machine.

#include "manager/UninstallEntry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lx::manager {

// The folders the program search looks in, taken once per list.
struct TSystemFolders {
    std::string WindowsFolder;      // with a trailing backslash
    std::string ProgramFilesFolder; // without one
    std::vector<std::string> ProgramFolderNames;
};

// The names of the folders directly in the Program Files folder (attributes exactly
// "directory", "." and ".." left out), in the order the file system gives them.
std::vector<std::string> ProgramFolderNames(const std::string& programFiles);

// The machine's Windows folder, Program Files folder and its folder names.
TSystemFolders ReadSystemFolders();

// The program folder with a trailing backslash, or empty when none is found.
std::string FindProgramFolder(const TUninstallEntry& entry, const TSystemFolders& folders);

// The sizes of the files directly in the folder (sub-folders are not entered).
std::int64_t FolderSize(const std::string& folder);

// True when the path names a file (not a folder) that exists.
bool IsExistingFile(const std::string& path);

// "...\" added when missing; "" stays "".
std::string WithBackslash(std::string path);
// The text up to and including its last backslash or colon.
std::string ExtractFilePath(const std::string& path);

} // namespace lx::manager
