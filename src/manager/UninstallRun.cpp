/*
 * Runs an uninstall or modify command under Wine and waits for it, then for Wine's server to end,
 * pumping the caller's window meanwhile. The command is planned, the local hives are flushed, and
 * the host process is spawned and waited on. Afterwards the hook registered through
 * SetAfterWineRun is called. It is read under a mutex, so another thread can replace it during a
 * run.
 */
#include "manager/UninstallRun.h"

#include "manager/UninstallCommand.h"
#include "platform/files/FileSystem.h"
#include "platform/machine/WineServer.h"
#include "platform/system/HostProcess.h"
#include "platform/system/SystemMessage.h"
#include "platform/win32/RegistryApi.h"

#include <mutex>
#include <thread>

namespace lx::manager {

namespace {

std::mutex hookMutex;
std::function<void()>& afterWineHook() {
    static std::function<void()> hook;
    return hook;
}

void waitWithPump(const std::function<bool()>& done, const std::function<void()>& pump,
                  std::chrono::milliseconds limit) {
    // The loop checks done before each pump, so a condition already met returns without pumping.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
        if (pump)
            pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

void SetAfterWineRun(std::function<void()> hook) {
    std::lock_guard lock(hookMutex);
    afterWineHook() = std::move(hook);
}

TRunOutcome RunUninstallCommand(const std::string& commandLine, const std::function<void()>& pump,
                                std::chrono::milliseconds serverWait) {
    TRunOutcome outcome;
    platform::LaunchPlan plan = PlanUninstallCommand(commandLine);
    if (plan.error) {
        outcome.Error = plan.error;
        return outcome;
    }
    // Wine reads the hive files: what this program holds must be on disk first.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_USERS})
        RegFlushKey(root);
    int error = 0;
    auto process = platform::spawnHost(plan.request, error);
    if (!process) {
        outcome.Error = ERROR_FILE_NOT_FOUND;
        return outcome;
    }
    outcome.Started = true;
    // The process wait has a limit of about a year, so in practice it lasts until the program
    // exits. The server wait that follows is bounded by serverWait.
    waitWithPump([&] { return process->exited(); }, pump, std::chrono::hours(24 * 365));
    outcome.ExitCode = process->exitCode();
    if (auto files = platform::FileSystem::current()) {
        const auto dir = files->machineDir();
        waitWithPump([&] { return !platform::wineServerRunning(dir); }, pump, serverWait);
    }
    std::function<void()> hook;
    {
        std::lock_guard lock(hookMutex);
        // The hook is copied and then called outside the lock, so it may itself call
        // SetAfterWineRun without deadlocking.
        hook = afterWineHook();
    }
    if (hook)
        hook();
    return outcome;
}

std::string RunErrorText(DWORD error) {
    return platform::systemMessage(static_cast<LONG>(error));
}

} // namespace lx::manager
