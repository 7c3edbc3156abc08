#pragma once
// Running an uninstall or modify command and waiting for it. The machine's hives are written
// first (Wine reads them), the program runs under Wine with WINEPREFIX set to the machine, and
// after it has ended the wait goes on until Wine's server has written the hives back, so the
// list rebuilt afterwards shows what the uninstaller changed.

#include "platform/win32/WinTypes.h"

#include <chrono>
#include <functional>
#include <string>

namespace lx::manager {

struct TRunOutcome {
    bool Started = false;
    DWORD Error = 0;    // why it did not start
    DWORD ExitCode = 0; // the program's, once it ran
};

// Called after Wine's server has ended (the owner of the machine reads the hives again there).
void SetAfterWineRun(std::function<void()> hook);

// Starts the command and waits for it; `pump` is called about every 20 ms while waiting, so a
// window keeps painting. A command whose program does not exist is never started.
TRunOutcome RunUninstallCommand(const std::string& commandLine, const std::function<void()>& pump,
                                std::chrono::milliseconds serverWait = std::chrono::seconds(30));

// "The system cannot find the file specified." and the other texts of the start errors.
std::string RunErrorText(DWORD error);

} // namespace lx::manager
