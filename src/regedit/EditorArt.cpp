/*
 * Draws every icon in code, painting each one at 16, 20, 24, 32 and 48 pixels from a single
 * routine that works on a 16-unit grid. The painter is scaled so the same coordinates fill each
 * size. The shared folder and value-tag routines do most of the drawing. The program icon puts a
 * shrunk closed folder over stacked blocks, and the key icon stores the open folder as the On
 * state of the same icon. The two value icons differ only in their label and ink.
 */
#include "regedit/EditorArt.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace lx::regedit {
namespace {

using Painter = std::function<void(QPainter&, qreal)>;

// The routine also receives the scale so that text can be drawn at device size. Passing in an
// existing icon adds the new pixmaps to it. Example: at 24 pixels the factor is 1.5, so the
// 16-unit square fills all 24 pixels.
QIcon drawn(const Painter& paint, QIcon::State state = QIcon::Off, QIcon icon = {}) {
    for (int size : {16, 20, 24, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 16.0, size / 16.0);
        paint(p, size / 16.0);
        // Painting is finished before the pixmap is copied into the icon.
        p.end();
        icon.addPixmap(pm, QIcon::Normal, state);
    }
    return icon;
}

// The back panel with its tab is drawn first and the front flap over it. A closed flap is a
// rectangle; an open one starts 2 units in at the top and slants outward.
void folder(QPainter& p, bool open) {
    const QColor edge(176, 124, 18);
    p.setPen(QPen(edge, 0.8));
    QLinearGradient back(0, 3, 0, 14);
    back.setColorAt(0, QColor(250, 214, 110));
    back.setColorAt(1, QColor(230, 172, 50));
    p.setBrush(back);
    QPainterPath tab;
    tab.moveTo(1.5, 13.5);
    tab.lineTo(1.5, 3.5);
    tab.lineTo(6, 3.5);
    tab.lineTo(7.5, 5);
    tab.lineTo(14.5, 5);
    tab.lineTo(14.5, 13.5);
    tab.closeSubpath();
    p.drawPath(tab);
    QLinearGradient front(0, 6, 0, 14);
    front.setColorAt(0, QColor(255, 234, 150));
    front.setColorAt(1, QColor(244, 196, 72));
    p.setBrush(front);
    QPolygonF flap;
    if (open)
        flap << QPointF(3.5, 7) << QPointF(15.5, 7) << QPointF(13.5, 13.5) << QPointF(1.5, 13.5);
    else
        flap << QPointF(1.5, 6.5) << QPointF(14.5, 6.5) << QPointF(14.5, 13.5)
             << QPointF(1.5, 13.5);
    p.drawPolygon(flap);
}

void valueTag(QPainter& p, const QString& text, const QColor& ink, qreal scale) {
    p.setPen(QPen(QColor(120, 130, 150), 0.8));
    p.setBrush(QColor(250, 251, 253));
    p.drawRoundedRect(QRectF(1, 2.5, 14, 11), 1.5, 1.5);
    p.save();
    p.scale(1 / scale, 1 / scale); // text at device size stays crisp
    QFont f("DejaVu Sans");
    f.setBold(true);
    // Three-letter labels get 5.5 units and shorter ones 7.5. At 32 pixels (scale 2), "011" is 11
    // pixels high and "ab" 15.
    f.setPixelSize(qRound((text.size() > 2 ? 5.5 : 7.5) * scale));
    p.setFont(f);
    p.setPen(ink);
    p.drawText(QRectF(1 * scale, 2.5 * scale, 14 * scale, 11 * scale), Qt::AlignCenter, text);
    p.restore();
}

} // namespace

QIcon editorAppIcon() {
    return drawn([](QPainter& p, qreal) {
        // Three stacked registry blocks in the program's blues, a key folder on top.
        const QColor shades[] = {QColor(16, 72, 118), QColor(33, 126, 196), QColor(90, 170, 230)};
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(QColor(255, 255, 255, 200), 0.6));
            p.setBrush(shades[i]);
            // Each block moves 1.5 right and 3.5 up, so the tops are at 10, 6.5 and 3.
            p.drawRoundedRect(QRectF(1 + i * 1.5, 10 - i * 3.5, 12, 4.5), 1.2, 1.2);
        }
        p.save();
        // At 0.55 the folder's 16-unit grid shrinks to 8.8 units, placed at the top right above
        // the blocks.
        p.translate(6.5, -0.5);
        p.scale(0.55, 0.55);
        folder(p, false);
        p.restore();
    });
}

QIcon computerIcon() {
    return drawn([](QPainter& p, qreal) {
        p.setPen(QPen(QColor(60, 72, 92), 0.8));
        QLinearGradient screen(0, 2, 0, 11);
        screen.setColorAt(0, QColor(120, 196, 250));
        screen.setColorAt(1, QColor(33, 110, 186));
        p.setBrush(QColor(210, 216, 226));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 10), 1, 1);
        p.setBrush(screen);
        p.drawRect(QRectF(3, 3, 10, 7));
        p.setBrush(QColor(170, 178, 192));
        p.drawRect(QRectF(6.5, 11.5, 3, 1.5));
        p.drawRoundedRect(QRectF(3.5, 13, 9, 1.8), 0.8, 0.8);
    });
}

QIcon keyIcon() {
    QIcon icon = drawn([](QPainter& p, qreal) { folder(p, false); });
    // Adds the open-folder pixmaps as QIcon::On to the icon that already holds the closed ones.
    return drawn([](QPainter& p, qreal) { folder(p, true); }, QIcon::On, icon);
}

QIcon textValueIcon() {
    return drawn([](QPainter& p, qreal s) { valueTag(p, "ab", QColor(196, 40, 40), s); });
}

QIcon binaryValueIcon() {
    return drawn([](QPainter& p, qreal s) { valueTag(p, "011", QColor(24, 84, 170), s); });
}

} // namespace lx::regedit
