#include "regedit/WindowPicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPixmap>
#include <QThread>
#include <QWidget>

namespace lx::regedit {

bool saveWindowPicture(QWidget& window, const QString& file, int settleMs) {
    window.show();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < settleMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    QDir().mkpath(QFileInfo(file).absolutePath());
    return window.grab().save(file, "PNG");
}

} // namespace lx::regedit
