#pragma once
// Saving a window as a PNG once it has been laid out and painted (--screenshot, tests).

#include <QString>

class QWidget;

namespace lx::regedit {

// Shows the window, lets the event loop run for `settleMs` and saves its picture. False when the
// file cannot be written.
bool saveWindowPicture(QWidget& window, const QString& file, int settleMs = 250);

} // namespace lx::regedit
