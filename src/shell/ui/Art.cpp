#include "shell/ui/Art.h"

#include "shell/ui/UiLooks.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace lx::ui {
namespace {

// One face of the isometric cube.
void face(QPainter& p, const QPolygonF& poly, const QColor& a, const QColor& b) {
    QLinearGradient g(poly.boundingRect().topLeft(), poly.boundingRect().bottomRight());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.setBrush(g);
    p.drawPolygon(poly);
}

QPixmap blank(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

} // namespace

void PaintLogo(QPainter& p, const QRectF& box) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = box.center();
    const qreal r = std::min(box.width(), box.height()) / 2;
    QRadialGradient disc(c - QPointF(r / 3, r / 3), r * 1.4);
    disc.setColorAt(0, QColor(120, 200, 255));
    disc.setColorAt(0.55, QColor(33, 126, 196));
    disc.setColorAt(1, QColor(10, 52, 96));
    p.setPen(QPen(QColor(255, 255, 255, 200), r * 0.06));
    p.setBrush(disc);
    p.drawEllipse(c, r * 0.94, r * 0.94);
    // The cube: three faces around the centre.
    const qreal s = r * 0.48;
    const QPointF top(c.x(), c.y() - s);
    const QPointF left(c.x() - s * 0.87, c.y() - s * 0.5);
    const QPointF right(c.x() + s * 0.87, c.y() - s * 0.5);
    const QPointF mid(c.x(), c.y());
    const QPointF bl(c.x() - s * 0.87, c.y() + s * 0.5);
    const QPointF br(c.x() + s * 0.87, c.y() + s * 0.5);
    const QPointF bottom(c.x(), c.y() + s);
    p.setPen(QPen(QColor(255, 255, 255, 160), r * 0.025));
    face(p, QPolygonF({top, right, mid, left}), QColor(255, 255, 255), QColor(190, 230, 255));
    face(p, QPolygonF({left, mid, bottom, bl}), QColor(140, 215, 120), QColor(60, 150, 60));
    face(p, QPolygonF({mid, right, br, bottom}), QColor(255, 190, 60), QColor(230, 120, 10));
    // Gloss over the upper half.
    QPainterPath gloss;
    gloss.addEllipse(QRectF(c.x() - r * 0.75, c.y() - r * 0.9, r * 1.5, r * 0.9));
    QLinearGradient gg(c.x(), c.y() - r, c.x(), c.y());
    gg.setColorAt(0, QColor(255, 255, 255, 90));
    gg.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gg);
    p.drawPath(gloss);
    p.restore();
}

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pm = blank(size);
        QPainter p(&pm);
        PaintLogo(p, QRectF(0, 0, size, size));
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

void PaintBanner(QPainter& p, const QRect& box) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, QColor(28, 110, 180));
    g.setColorAt(1, QColor(12, 58, 110));
    p.fillRect(box, g);
    // Soft light sweeps across the right half.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        QRadialGradient glow(QPointF(box.right() - 120 - i * 90, box.top() - 30), 160 + i * 30);
        glow.setColorAt(0, QColor(140, 210, 255, 60 - i * 12));
        glow.setColorAt(1, QColor(140, 210, 255, 0));
        p.setBrush(glow);
        p.drawRect(box);
    }
    // A faint grid of key nodes.
    p.setPen(QPen(QColor(255, 255, 255, 22), 1));
    for (int x = box.left() + 300; x < box.right(); x += 26)
        p.drawLine(x, box.top(), x - 40, box.bottom());
    const int logo = box.height() - 22;
    PaintLogo(p, QRectF(box.left() + 16, box.top() + 11, logo, logo));
    QFont title("DejaVu Sans", 22, QFont::Bold);
    p.setFont(title);
    p.setPen(QColor(0, 0, 0, 70));
    const int tx = box.left() + 26 + logo;
    p.drawText(QPoint(tx + 1, box.top() + 44), "Lumivex");
    p.setPen(Qt::white);
    p.drawText(QPoint(tx, box.top() + 43), "Lumivex");
    // The strip the banner's text links sit on.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 225));
    p.drawRoundedRect(QRectF(box.right() - 356, box.bottom() - 30, 344, 24), 12, 12);
    QFont sub("DejaVu Sans", 9);
    p.setFont(sub);
    p.setPen(QColor(200, 230, 255));
    p.drawText(QPoint(tx + 2, box.top() + 62), "Registry care and Windows tools");
    p.restore();
}

void PaintSplash(QPainter& p, const QRect& box) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, QColor(36, 128, 200));
    g.setColorAt(1, QColor(10, 44, 90));
    p.fillRect(box, g);
    p.setPen(QPen(QColor(255, 255, 255, 25), 1));
    for (int r = 40; r < 400; r += 30)
        p.drawEllipse(QPoint(box.right() - 60, box.top() + 60), r, r);
    PaintLogo(p, QRectF(box.center().x() - 60, box.top() + 40, 120, 120));
    p.setPen(Qt::white);
    p.setFont(QFont("DejaVu Sans", 26, QFont::Bold));
    p.drawText(QRect(box.left(), box.top() + 168, box.width(), 44), Qt::AlignCenter, "Lumivex");
    p.setPen(QColor(200, 230, 255));
    p.setFont(QFont("DejaVu Sans", 10));
    p.drawText(QRect(box.left(), box.top() + 210, box.width(), 22), Qt::AlignCenter,
               "Registry care and Windows tools");
    p.restore();
}

QPixmap SectionPixmap(SectionArt art, int size) {
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    p.setPen(QPen(kAccentDark, s / 14));
    switch (art) {
    case SectionArt::Maintenance: {
        // A magnifier over a page.
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(s * 0.12, s * 0.08, s * 0.56, s * 0.76), s * 0.06, s * 0.06);
        p.setBrush(QColor(120, 200, 255, 170));
        p.drawEllipse(QRectF(s * 0.38, s * 0.36, s * 0.38, s * 0.38));
        p.setPen(QPen(kAccentDark, s / 8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.72, s * 0.70), QPointF(s * 0.90, s * 0.88));
        break;
    }
    case SectionArt::Tools: {
        // A wrench.
        p.setPen(QPen(QColor(225, 232, 240), s / 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.25, s * 0.78), QPointF(s * 0.62, s * 0.40));
        p.setPen(QPen(QColor(225, 232, 240), s / 12));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(s * 0.52, s * 0.12, s * 0.36, s * 0.36), -60 * 16, 300 * 16);
        break;
    }
    case SectionArt::Backups: {
        // A stack of discs.
        p.setBrush(QColor(255, 190, 60));
        for (int i = 2; i >= 0; --i)
            p.drawEllipse(QRectF(s * 0.15, s * (0.20 + i * 0.2), s * 0.7, s * 0.3));
        break;
    }
    case SectionArt::Settings: {
        // A gear.
        p.setBrush(QColor(120, 140, 160));
        p.setPen(Qt::NoPen);
        p.translate(s / 2, s / 2);
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(-s * 0.07, -s * 0.45, s * 0.14, s * 0.2));
            p.rotate(45);
        }
        p.drawEllipse(QPointF(0, 0), s * 0.3, s * 0.3);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(0, 0), s * 0.12, s * 0.12);
        break;
    }
    case SectionArt::Help: {
        p.setBrush(QColor(60, 160, 80));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(s * 0.08, s * 0.08, s * 0.84, s * 0.84));
        p.setPen(Qt::white);
        p.setFont(QFont("DejaVu Sans", qMax(6, size * 5 / 10), QFont::Bold));
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, "?");
        break;
    }
    }
    return pm;
}

QPixmap ButtonPixmap(ButtonArt art, int size, bool hover) {
    QPixmap pm = blank(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QColor base = art == ButtonArt::Close ? QColor(200, 50, 40) : QColor(255, 255, 255, 40);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.setBrush(hover ? base.lighter(140) : base);
    p.drawRoundedRect(QRectF(1, 1, s - 2, s - 2), 5, 5);
    p.setPen(QPen(Qt::white, s / 10, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    switch (art) {
    case ButtonArt::Minimise:
        p.drawLine(QPointF(s * 0.3, s * 0.66), QPointF(s * 0.7, s * 0.66));
        break;
    case ButtonArt::Detach:
    case ButtonArt::DetachHome: {
        const QColor c = art == ButtonArt::Detach ? QColor(255, 205, 120) : Qt::white;
        p.setPen(QPen(c, s / 12));
        p.drawRect(QRectF(s * 0.26, s * 0.38, s * 0.36, s * 0.34));
        p.drawLine(QPointF(s * 0.48, s * 0.52), QPointF(s * 0.74, s * 0.26));
        p.drawLine(QPointF(s * 0.56, s * 0.26), QPointF(s * 0.74, s * 0.26));
        p.drawLine(QPointF(s * 0.74, s * 0.26), QPointF(s * 0.74, s * 0.44));
        break;
    }
    case ButtonArt::Close:
        p.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
        p.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
        break;
    }
    return pm;
}

} // namespace lx::ui
