#pragma once
// Which file gives an installed program its picture: the display icon, the Windows Installer's
// cached product icon, or the first icon-bearing file of the program folder.

#include "manager/UninstallEntry.h"

#include <functional>
#include <string>

namespace lx::manager {

// Whether a program file (".exe" or ".dll", Windows path) holds at least one icon.
using HoldsIconFn = std::function<bool(const std::string& windowsPath)>;

// The machine's answer: reads the file's resources.
bool FileHoldsIcon(const std::string& windowsPath);

// Among the folder's entries that are not plain directories: the first ".ico"; else the first
// ".exe" whose name does not contain "unins" and that holds an icon; else the first such ".dll";
// else, while depth < maximum, the same search in each sub-folder in turn. Empty when none.
std::string IconFileSearch(const std::string& folder, int depth, int maximumDepth,
                           const HoldsIconFn& holdsIcon);

struct TIconChoice {
    std::string File; // empty: none found
    int Index = 0;    // from the display icon ("path,index")
};

// The icon file of an entry whose program folder is `folder` (may be empty); `windowsFolder`
// ends with a backslash.
TIconChoice FindIconFile(const TUninstallEntry& entry, const std::string& folder,
                         const std::string& windowsFolder, const HoldsIconFn& holdsIcon);

} // namespace lx::manager
