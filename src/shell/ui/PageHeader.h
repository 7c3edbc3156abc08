#pragma once
// The header row of a report page: the section's picture beside a title and a wrapped subtitle.

#include "shell/ui/Art.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QString>
#include <QVBoxLayout>

namespace lx::ui {

// `title` is the page's own label (it keeps the object name the page gives it); the row is
// returned for the caller to add, with buttons after the titles where the page has them.
QHBoxLayout* MakePageHeader(QWidget* page, SectionArt art, int pictureSize, QLabel* title,
                            const QString& subtitle);

// The framed panel of a report page with its title bar ("panel", "panelTitle" in the style
// sheet); the page adds its list and buttons to `layout` below the title.
struct TitledPanel {
    QFrame* panel;
    QVBoxLayout* layout;
};
TitledPanel MakeTitledPanel(QWidget* page, const QString& title);

} // namespace lx::ui
