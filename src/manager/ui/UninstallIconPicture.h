#pragma once
// Pictures for the uninstall list: an icon file drawn at 32 x 32 on white, and the two built-in
// icons (a program, and a program whose own icon could not be read).

#include <QColor>
#include <QPixmap>
#include <optional>
#include <string>

namespace lx::manager::ui {

// ".ico" files are read as icons, ".exe" and ".dll" from their icon resources; anything else,
// a file that cannot be read or one that holds no picture gives nothing.
std::optional<QPixmap> IconPicture(const std::string& windowsPath, int size = 32,
                                   QColor background = Qt::white);

QPixmap DefaultProgramIcon();
QPixmap DefaultMissingIcon();

} // namespace lx::manager::ui
