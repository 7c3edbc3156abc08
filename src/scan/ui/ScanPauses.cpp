#include "scan/ui/ScanPauses.h"

#include <QCoreApplication>
#include <thread>

namespace lx::scan::ui {

namespace {

PauseSleeper& sleeper() {
    static PauseSleeper s;
    return s;
}

} // namespace

void SetScanPauseSleeper(PauseSleeper s) {
    sleeper() = std::move(s);
}

void ProcessMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void PauseWithMessages(int times, std::chrono::milliseconds each) {
    for (int i = 0; i < times; ++i) {
        if (sleeper())
            sleeper()(each);
        else
            std::this_thread::sleep_for(each);
        ProcessMessages();
    }
}

} // namespace lx::scan::ui
