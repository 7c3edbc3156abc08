#pragma once
// The header row of a report page: the section's picture beside a title and a wrapped subtitle.

#include "shell/ui/Art.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QString>

namespace lx::ui {

// `title` is the page's own label (it keeps the object name the page gives it); the row is
// returned for the caller to add, with buttons after the titles where the page has them.
QHBoxLayout* MakePageHeader(QWidget* page, SectionArt art, int pictureSize, QLabel* title,
                            const QString& subtitle);

} // namespace lx::ui
