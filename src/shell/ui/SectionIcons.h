#pragma once
// Small pictures of the scan sections and of a section's state, drawn in code. Each section has
// its own colour so that lists, counters and trees read alike.

#include <QIcon>
#include <QPixmap>

namespace lx::ui {

// The picture of a section id (unknown ids get a grey one).
QPixmap SectionPixmap(int sectionId, int size = 16);
QIcon SectionIcon(int sectionId);

// State pictures by image index: 0 a section being scanned, 3 a finished section, 17 one problem.
inline constexpr int kImageScanning = 0;
inline constexpr int kImageDone = 3;
inline constexpr int kImageProblem = 17;
QPixmap StatePixmap(int imageIndex, int size = 16);

} // namespace lx::ui
