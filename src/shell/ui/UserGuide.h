#pragma once
// The user guide: HTML pages with pictures of the program's pages, shipped inside the program
// and put into the application folder's "Help" folder, where Help opens it through the shell.

#include <string>

namespace lx::ui {

// The guide's first page, a Windows path in the application folder.
std::string UserGuidePath();

// Writes every file of the guide into "<application folder>\Help" where it is missing or
// differs. False when a file could not be written.
bool InstallUserGuide();

// Opens the guide through the shell (installing it first when it is missing). When it cannot
// be opened, the user is told why.
void OpenUserGuide();

} // namespace lx::ui
