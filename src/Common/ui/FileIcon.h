#pragma once
// File icons for the pages: the Qt side of the shell's file icons (platform/system/FileIcons.h).
// Paths are Windows paths of the machine in the ANSI code page. User-interface thread only.

#include <QIcon>
#include <QPixmap>
#include <string>

namespace lx::ui {

// A small (16-pixel) icon for the path: the icon group of a PE file at `index`, an .ico file's
// image, else the icon of the file's type (folder, program, other file).
QIcon GetSmallFileIcon(const std::string& path, int index = 0);

// The picture of an uninstall row: an .ico file's image, or the first icon group's image of an
// .exe or .dll chosen for `size`, drawn on a `size` x `size` white square. Null for any other
// extension, and for files that hold no icon.
QPixmap IconPicture(const std::string& path, int size = 32);

} // namespace lx::ui
