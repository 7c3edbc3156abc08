#include "shell/ui/PageHeader.h"

#include <QVBoxLayout>

namespace lx::ui {

QHBoxLayout* MakePageHeader(QWidget* page, SectionArt art, int pictureSize, QLabel* title,
                            const QString& subtitle) {
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* picture = new QLabel(page);
    picture->setPixmap(SectionPixmap(art, pictureSize));
    header->addWidget(picture);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto* sub = new QLabel(subtitle, page);
    sub->setObjectName("lblSubtitle");
    sub->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(sub);
    header->addLayout(titles, 1);
    return header;
}

TitledPanel MakeTitledPanel(QWidget* page, const QString& title) {
    auto* panel = new QFrame(page);
    panel->setObjectName("panel");
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* caption = new QLabel(title, panel);
    caption->setObjectName("panelTitle");
    layout->addWidget(caption);
    return {panel, layout};
}

} // namespace lx::ui
