#pragma once
// Whether a folder of the machine can take the program's files, before its path is saved.

#include <string>
#include <string_view>

namespace lx::shell {

// The message that refuses the folder, naming it: it does not exist (or is a file), or no file
// can be made in it. Empty when the folder is fit.
std::string FolderProblem(std::string_view windowsPath);

} // namespace lx::shell
