#include "shell/ui/Splash.h"

#include "shell/ui/Art.h"
#include "shell/ui/UiLooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QThread>
#include <QTimer>

namespace lx::ui {

TfrmSplash::TfrmSplash() {
    setObjectName("frmSplash");
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(kSplashSize);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), kCornerEllipse / 2.0, kCornerEllipse / 2.0);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    loading_ = new QLabel("Loading...", this);
    loading_->setGeometry(0, height() - 44, width(), 24);
    loading_->setAlignment(Qt::AlignCenter);
    loading_->setStyleSheet("color: white; font: bold 10pt 'DejaVu Sans';");
    auto* blink = new QTimer(this);
    connect(blink, &QTimer::timeout, this, [this] {
        const bool white = loading_->styleSheet().contains("white");
        loading_->setStyleSheet(QString("color: %1; font: bold 10pt 'DejaVu Sans';")
                                    .arg(white ? kSplashTextBlue.name() : "white"));
    });
    blink->start(500);
}

void TfrmSplash::ShowFor(int ms) {
    show();
    repaint();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

void TfrmSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    PaintSplash(p, rect());
}

} // namespace lx::ui
