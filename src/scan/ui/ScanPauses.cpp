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
    // The page's code is on the stack (often with a scanner waiting for it): user input now
    // could start something that waits for that very code to finish. Input stays queued and is
    // handled as soon as the page returns to the event loop; painting and timers go on.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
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
