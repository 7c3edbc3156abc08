#include "shell/ui/MachineIcons.h"

#include "shell/ui/Art.h"

#include <QPainter>
#include <QPixmap>

namespace lx::ui {

namespace {

struct Badge {
    QColor colour;
    const char* letters;
};

Badge badgeOf(platform::PrefixManager manager) {
    using M = platform::PrefixManager;
    switch (manager) {
    case M::Wine:
        return {QColor(128, 0, 32), "W"};
    case M::Bottles:
        return {QColor(53, 132, 228), "B"};
    case M::Steam:
        return {QColor(23, 26, 33), "S"};
    case M::Lutris:
        return {QColor(230, 126, 34), "L"};
    case M::Heroic:
        return {QColor(122, 62, 196), "H"};
    case M::PlayOnLinux:
        return {QColor(46, 160, 67), "P"};
    case M::CrossOver:
        return {QColor(200, 40, 40), "CX"};
    }
    return {QColor(90, 90, 90), "?"};
}

QIcon badgeIcon(const Badge& badge) {
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(badge.colour);
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 4.0, size / 4.0);
        QFont font("DejaVu Sans");
        font.setBold(true);
        font.setPixelSize(static_cast<int>(size * (badge.letters[1] ? 0.45 : 0.62)));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, badge.letters);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QIcon ManagerIcon(platform::PrefixManager manager) {
    return badgeIcon(badgeOf(manager));
}

QIcon DemoMachineIcon() {
    return AppIcon();
}

} // namespace lx::ui
