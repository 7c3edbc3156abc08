#pragma once
// The editor's pictures, drawn in code: the program icon, the computer node, key folders and
// the two value kinds (text and binary).

#include <QIcon>

namespace lx::regedit {

QIcon editorAppIcon();
QIcon computerIcon();
// Closed and open folder in one icon (QIcon::On is the open one).
QIcon keyIcon();
QIcon textValueIcon();
QIcon binaryValueIcon();

} // namespace lx::regedit
