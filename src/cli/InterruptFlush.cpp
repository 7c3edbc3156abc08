#include "cli/InterruptFlush.h"

#include "cli/Cli.h"

#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace lx::cli {

void installInterruptFlush() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    // Threads started later inherit the mask, so only the waiter below sees these signals.
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
        return;
    std::thread([set] {
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        flushOpenMachine();
        ::_exit(128 + signal);
    }).detach();
}

} // namespace lx::cli
