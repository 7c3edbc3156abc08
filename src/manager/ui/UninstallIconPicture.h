#pragma once
// Pictures for the uninstall list: an icon file drawn at 32 x 32 on white, and the two built-in
// icons (a program, and a program whose own icon could not be read).

#include <QPixmap>
#include <optional>
#include <string>

namespace lx::manager::ui {

// The row's picture of an icon file (the shared icon picture at 32 pixels on white); nothing
// for other extensions, unreadable files and files without a picture.
std::optional<QPixmap> RowPicture(const std::string& windowsPath);

QPixmap DefaultProgramIcon();
QPixmap DefaultMissingIcon();

} // namespace lx::manager::ui
