#include "shell/ui/AboutFrame.h"

#include "platform/win32/SystemApi.h"
#include "shell/ui/Art.h"
#include "shell/ui/UiLooks.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace lx::ui {
namespace {

QLabel* link(const char* url, QWidget* parent) {
    auto* label =
        new QLabel(QString("<a style=\"color:#217ec4\" href=\"%1\">%1</a>").arg(url), parent);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // Links open through the shell, as every document the program opens does.
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString& target) {
        ShellExecuteA(nullptr, "open", target.toStdString().c_str(), nullptr, nullptr,
                      SW_SHOWNORMAL);
    });
    return label;
}

} // namespace

TframeAboutUs::TframeAboutUs(QWidget* parent)
    : TframeParentFrame("frameAboutUs", "About Us", parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(200, 40, 30, 30);
    layout->setSpacing(6);
    auto* name = new QLabel("Lumivex", this);
    name->setObjectName("lblName");
    name->setStyleSheet("font: bold 30pt 'DejaVu Sans'; color: #104876;");
    auto* version = new QLabel(kVersionText, this);
    version->setObjectName("lblVersion");
    version->setStyleSheet("font: 11pt 'DejaVu Sans'; color: #ee9401;");
    auto* blurb = new QLabel("Scans the Windows registry for entries that point to files and "
                             "programs that no longer exist and repairs them after full backups: "
                             "a restore point, a registry backup and an archive of the "
                             "configuration files, each of which can be restored later.",
                             this);
    blurb->setWordWrap(true);
    blurb->setStyleSheet("font: 9pt 'DejaVu Sans'; color: #1d3b57;");
    auto* links = new QGridLayout;
    links->setHorizontalSpacing(10);
    auto* support = new QLabel("Support:", this);
    auto* home = new QLabel("Home Page:", this);
    for (QLabel* l : {support, home})
        l->setStyleSheet("font: bold 9pt 'DejaVu Sans'; color: #1d3b57;");
    links->addWidget(support, 0, 0);
    links->addWidget(link(kSupportUrl, this), 0, 1);
    links->addWidget(home, 1, 0);
    links->addWidget(link(kHomePageUrl, this), 1, 1);
    links->setColumnStretch(2, 1);
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addSpacing(10);
    layout->addWidget(blurb);
    layout->addSpacing(14);
    layout->addLayout(links);
    layout->addStretch(1);
    auto* copyright = new QLabel("\u00a9 Nordavin. All rights reserved.", this);
    copyright->setStyleSheet("font: 8pt 'DejaVu Sans'; color: #5a7a96;");
    layout->addWidget(copyright);
}

void TframeAboutUs::paintEvent(QPaintEvent* event) {
    TframeParentFrame::paintEvent(event);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A soft white card behind the picture.
    p.setPen(QPen(QColor(156, 199, 232), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(20, 30, 160, 200), 14, 14);
    PaintLogo(p, QRectF(35, 55, 130, 130));
    p.setPen(kAccentDark);
    p.setFont(QFont("DejaVu Sans", 8, QFont::Bold));
    p.drawText(QRectF(20, 195, 160, 24), Qt::AlignCenter, "Nordavin");
}

} // namespace lx::ui
