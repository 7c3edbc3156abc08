#include "cli/InterruptFlush.h"

#include "cli/Cli.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace lx::cli {

namespace {

// A command waiting for the interrupt reads this pipe; the signal thread or handler writes it.
int gWakePipe[2] = {-1, -1};
std::atomic<bool> gInstalled{false};
std::atomic<bool> gWaiting{false};

extern "C" void onInterrupt(int) {
    const char c = 'x';
    (void)!::write(gWakePipe[1], &c, 1);
}

} // namespace

void installInterruptFlush() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    // Threads started later inherit the mask, so only the waiter below sees these signals.
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return;
    gInstalled = true;
    std::thread([set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0)
                continue;
            if (gWaiting) {
                onInterrupt(signal);
                continue;
            }
            flushOpenMachine();
            ::_exit(128 + signal);
        }
    }).detach();
}

void waitForInterrupt() {
    if (::pipe(gWakePipe) != 0)
        return;
    if (gInstalled) {
        gWaiting = true;
    } else {
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
    }
    char c = 0;
    while (::read(gWakePipe[0], &c, 1) < 0 && errno == EINTR) {
    }
    gWaiting = false;
}

} // namespace lx::cli
