#pragma once
// Where the statistics file lies: beside the executable, with its base name and ".INI".

#include <string>
#include <string_view>

namespace lx::common {

// The Windows path of the statistics file for the executable's Windows path: the path in upper
// case with ".EXE" in the file name replaced by ".INI" ("C:\...\LUMIVEX\LUMIVEX.INI"). Folders
// are left alone even if their names hold ".EXE", and a file name without ".EXE" gets ".INI"
// appended, so the statistics file never lands in a missing folder or on the executable itself.
std::string StatFileNameFromModulePath(std::string_view modulePath);

} // namespace lx::common
