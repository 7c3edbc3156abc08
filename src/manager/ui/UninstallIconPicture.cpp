#include "manager/ui/UninstallIconPicture.h"

#include "Common/ui/FileIcon.h"

#include <QPainter>

namespace lx::manager::ui {

namespace {

void paintProgram(QPainter& p, QColor top, QColor bottom) {
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 4, 0, 28);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(QPen(bottom.darker(130), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(3.5, 5.5, 25, 21), 3, 3);
    p.setBrush(QColor(255, 255, 255, 230));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(6, 11, 20, 13));
    p.setBrush(bottom);
    p.drawRect(QRectF(8, 14, 10, 2));
    p.drawRect(QRectF(8, 18, 14, 2));
}

QPixmap programPicture(QColor top, QColor bottom) {
    QPixmap picture(32, 32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    paintProgram(p, top, bottom);
    return picture;
}

} // namespace

std::optional<QPixmap> RowPicture(const std::string& windowsPath) {
    QPixmap picture = lx::ui::IconPicture(windowsPath, 32);
    if (picture.isNull())
        return std::nullopt;
    return picture;
}

QPixmap DefaultProgramIcon() {
    return programPicture(QColor(90, 170, 240), QColor(23, 82, 140));
}

QPixmap DefaultMissingIcon() {
    return programPicture(QColor(200, 206, 214), QColor(110, 120, 132));
}

} // namespace lx::manager::ui
