#include "shell/ui/SectionIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace lx::ui {

namespace {

QColor sectionColour(int id) {
    if (id < 1 || id > 19)
        return QColor(140, 150, 160);
    // Hues spread round the wheel, skipping neighbours that would look alike.
    const int hue = (id * 137) % 360;
    return QColor::fromHsv(hue, 150, 205);
}

void paintCube(QPainter& p, const QRectF& r, const QColor& face) {
    const double w = r.width(), h = r.height();
    const QPointF top(r.left() + w / 2, r.top() + h * 0.08);
    const QPointF left(r.left() + w * 0.12, r.top() + h * 0.3);
    const QPointF right(r.right() - w * 0.12, r.top() + h * 0.3);
    const QPointF centre(r.left() + w / 2, r.top() + h * 0.52);
    const QPointF bottom(r.left() + w / 2, r.bottom() - h * 0.06);
    const QPointF leftLow(r.left() + w * 0.12, r.bottom() - h * 0.28);
    const QPointF rightLow(r.right() - w * 0.12, r.bottom() - h * 0.28);
    p.setPen(QPen(face.darker(170), std::max(1.0, w / 16)));
    p.setBrush(face.lighter(135));
    p.drawPolygon(QPolygonF({top, right, centre, left}));
    p.setBrush(face);
    p.drawPolygon(QPolygonF({left, centre, bottom, leftLow}));
    p.setBrush(face.darker(125));
    p.drawPolygon(QPolygonF({centre, right, rightLow, bottom}));
}

} // namespace

QPixmap SectionPixmap(int sectionId, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    paintCube(p, QRectF(0, 0, size, size), sectionColour(sectionId));
    return pixmap;
}

QIcon SectionIcon(int sectionId) {
    return QIcon(SectionPixmap(sectionId, 16));
}

QPixmap StatePixmap(int imageIndex, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(1, 1, size - 2, size - 2);
    switch (imageIndex) {
    case kImageScanning: {
        // An orange disc with a play arrow.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(238, 148, 1));
        p.drawEllipse(r);
        p.setBrush(Qt::white);
        p.drawPolygon(
            QPolygonF({QPointF(size * 0.38, size * 0.27), QPointF(size * 0.74, size * 0.5),
                       QPointF(size * 0.38, size * 0.73)}));
        break;
    }
    case kImageDone: {
        // A green disc with a tick.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(46, 150, 60));
        p.drawEllipse(r);
        p.setPen(QPen(Qt::white, size / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(size * 0.28, size * 0.52);
        tick.lineTo(size * 0.44, size * 0.68);
        tick.lineTo(size * 0.73, size * 0.34);
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
        break;
    }
    default: {
        // A red warning mark for one problem.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 52, 40));
        p.drawRoundedRect(r, size / 5.0, size / 5.0);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(size * 0.44, size * 0.2, size * 0.12, size * 0.4), 1, 1);
        p.drawEllipse(QRectF(size * 0.43, size * 0.66, size * 0.14, size * 0.14));
        break;
    }
    }
    return pixmap;
}

} // namespace lx::ui
