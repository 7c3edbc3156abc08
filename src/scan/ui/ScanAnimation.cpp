/*
 * Draws a looping scan picture. A 90 ms timer moves frame_ through kFrameCount frames and repaints
 * on each tick. paintEvent turns the frame into a magnifier position that sweeps left and right
 * over three cubes and lights the cube beneath it. Start and StopAt both take the frame modulo
 * kFrameCount.
 */
#include "scan/ui/ScanAnimation.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <cmath>

namespace lx::scan::ui {

TScanAnimation::TScanAnimation(QWidget* parent) : QWidget(parent), timer_(new QTimer(this)) {
    setObjectName("aniScan");
    setFixedSize(sizeHint());
    timer_->setInterval(90);
    connect(timer_, &QTimer::timeout, this, [this] {
        frame_ = (frame_ + 1) % kFrameCount;
        update();
    });
}

void TScanAnimation::Start(int frame) {
    frame_ = frame % kFrameCount;
    timer_->start();
    update();
}

void TScanAnimation::StopAt(int frame) {
    timer_->stop();
    frame_ = frame % kFrameCount;
    update();
}

bool TScanAnimation::Active() const {
    return timer_->isActive();
}

void TScanAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Three registry cubes on a shelf; the one under the glass glows.
    const double phase = frame_ / double(kFrameCount);
    // phase runs from 0 to just under 1, and the cosine makes glassX swing out and back once per
    // cycle. At width 64, frame 0 gives 10, frame 3 gives 10 + 36 × 0.5 = 28 and frame 6 gives 46.
    const double glassX = 10 + (width() - 28) * (0.5 - 0.5 * std::cos(phase * 2 * M_PI));
    for (int i = 0; i < 3; ++i) {
        const QRectF cube(6 + i * 19, 20, 14, 14);
        // A cube lights when its centre (13, 32 or 51) lies within 10 px of the glass centre
        // glassX + 6. At the resting frame 3 the centre is 34, so only the middle cube lights.
        const bool lit = std::abs(cube.center().x() - (glassX + 6)) < 10;
        QLinearGradient g(cube.topLeft(), cube.bottomRight());
        g.setColorAt(0, lit ? QColor(255, 214, 102) : QColor(120, 186, 240));
        g.setColorAt(1, lit ? QColor(230, 140, 20) : QColor(33, 106, 170));
        p.setPen(QPen(QColor(16, 72, 118, 160), 1));
        p.setBrush(g);
        p.drawRoundedRect(cube, 3, 3);
    }
    // The magnifier.
    const QPointF centre(glassX + 6, 14);
    p.setPen(QPen(QColor(16, 72, 118), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(6, 6), centre + QPointF(12, 12));
    p.setPen(QPen(QColor(16, 72, 118), 2));
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawEllipse(centre, 8, 8);
}

} // namespace lx::scan::ui
