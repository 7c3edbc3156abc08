// Processes, the shell's ShellExecuteA and mutexes, over the machine (SystemServices::current()).

#include "platform/system/CommandLine.h"
#include "platform/system/HostProcess.h"
#include "platform/system/NamedMutex.h"
#include "platform/system/SystemServices.h"
#include "platform/system/Win32Text.h"
#include "platform/system/WindowsLauncher.h"
#include "platform/text/Encoding.h"
#include "platform/win32/KernelApi.h"
#include "platform/win32/SystemApi.h"

#include <cerrno>

using lx::platform::fromAnsi;
using lx::platform::KernelObjects;
using lx::platform::LaunchPlan;
using lx::platform::ProcessObject;
using lx::platform::SystemServices;
using lx::platform::WindowsLauncher;

namespace {

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

HINSTANCE shellResult(INT code) {
    return reinterpret_cast<HINSTANCE>(static_cast<std::uintptr_t>(code));
}

DWORD spawnError(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
        return ERROR_BAD_EXE_FORMAT;
    default:
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

INT shellErrorOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
        return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED:
        return SE_ERR_ACCESSDENIED;
    case ERROR_BAD_EXE_FORMAT:
        return 11; // ERROR_BAD_FORMAT
    case 1155:     // ERROR_NO_ASSOCIATION
        return SE_ERR_NOASSOC;
    default:
        return SE_ERR_OOM;
    }
}

std::string extensionOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return lx::text::asciiLower(path.substr(dot + 1));
}

} // namespace

BOOL CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, const void*, const void*, BOOL,
                    DWORD, LPVOID, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA,
                    LPPROCESS_INFORMATION lpProcessInformation) {
    auto s = SystemServices::current();
    if (!s)
        return fail(ERROR_FILE_NOT_FOUND);
    if (!lpApplicationName && !lpCommandLine)
        return fail(ERROR_INVALID_PARAMETER);
    const std::string cwd = fromAnsi(lpCurrentDirectory);
    if (!cwd.empty() && !s->files().toHost(cwd))
        return fail(ERROR_DIRECTORY);
    WindowsLauncher launcher(*s);
    LaunchPlan plan =
        launcher.forCommandLine(fromAnsi(lpApplicationName), fromAnsi(lpCommandLine), cwd);
    if (plan.error)
        return fail(plan.error);
    int err = 0;
    auto process = lx::platform::spawnHost(plan.request, err);
    if (!process)
        return fail(spawnError(err));
    auto& table = KernelObjects::instance();
    HANDLE hProcess = table.insert(process);
    HANDLE hThread = table.insert(process);
    if (lpProcessInformation) {
        lpProcessInformation->hProcess = hProcess;
        lpProcessInformation->hThread = hThread;
        lpProcessInformation->dwProcessId = static_cast<DWORD>(process->pid());
        lpProcessInformation->dwThreadId = static_cast<DWORD>(process->pid());
    } else {
        table.close(hProcess);
        table.close(hThread);
    }
    SetLastError(0);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    if (!lpExitCode)
        return fail(ERROR_INVALID_PARAMETER);
    if (hProcess == GetCurrentProcess()) {
        *lpExitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto process = KernelObjects::instance().getAs<ProcessObject>(hProcess);
    if (!process)
        return fail(ERROR_INVALID_HANDLE);
    *lpExitCode = process->exited() ? process->exitCode() : STILL_ACTIVE;
    return TRUE;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode) {
    auto process = KernelObjects::instance().getAs<ProcessObject>(hProcess);
    if (!process)
        return fail(ERROR_INVALID_HANDLE);
    if (!process->terminate(uExitCode))
        return fail(ERROR_ACCESS_DENIED); // it has ended already
    return TRUE;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                        LPCSTR lpDirectory, INT) {
    auto s = SystemServices::current();
    if (!s || !lpFile || !*lpFile) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return shellResult(SE_ERR_FNF);
    }
    const std::string verb = lx::text::asciiLower(fromAnsi(lpOperation));
    const std::string file = fromAnsi(lpFile);
    const std::string params = fromAnsi(lpParameters);
    const std::string directory = fromAnsi(lpDirectory);
    WindowsLauncher launcher(*s);

    LaunchPlan plan;
    if (WindowsLauncher::isUrl(file)) {
        plan = launcher.forOpen(file);
    } else if (WindowsLauncher::isRegedit(file)) {
        plan = launcher.forRegedit();
    } else {
        DWORD error = 0;
        auto target = launcher.find(file, directory, true, error);
        if (!target) {
            SetLastError(error);
            return shellResult(shellErrorOf(error));
        }
        const std::string ext = extensionOf(target->windowsPath);
        const bool known = verb.empty() || verb == "open" || verb == "explore" || verb == "runas" ||
                           verb == "edit";
        if (!known) {
            SetLastError(1155);
            return shellResult(SE_ERR_NOASSOC);
        }
        if (target->isDirectory) {
            plan = launcher.forOpen(target->hostPath);
        } else if (ext == "exe" || ext == "com" || ext == "bat" || ext == "cmd") {
            plan = launcher.forProgram(*target, lx::platform::splitArguments(params), directory);
        } else if (ext == "msi") {
            lx::platform::WindowsFile msiexec{"msiexec.exe", {}, false};
            plan = launcher.forProgram(msiexec, {}, directory);
            if (!plan.error) {
                plan.request.argv.insert(plan.request.argv.end(), {"/i", target->windowsPath});
                for (auto& a : lx::platform::splitArguments(params))
                    plan.request.argv.push_back(std::move(a));
            }
        } else {
            plan = launcher.forOpen(target->hostPath);
        }
    }
    if (plan.error) {
        SetLastError(plan.error);
        return shellResult(shellErrorOf(plan.error));
    }
    int err = 0;
    if (!lx::platform::spawnHost(plan.request, err)) {
        const DWORD error = spawnError(err);
        SetLastError(error);
        return shellResult(shellErrorOf(error));
    }
    SetLastError(0);
    return shellResult(42);
}

HANDLE CreateMutexA(const void*, BOOL bInitialOwner, LPCSTR lpName) {
    const std::string name = lpName ? lpName : "";
    std::optional<std::filesystem::path> lockFolder;
    if (auto files = lx::platform::FileSystem::current())
        lockFolder = files->machineDir() / ".lumivex";
    auto opened = lx::platform::openNamedMutex(name, true, lockFolder);
    if (!opened)
        return nullptr;
    if (!opened->existed && bInitialOwner)
        opened->object->takeOwnership(std::this_thread::get_id());
    HANDLE h = KernelObjects::instance().insert(opened->object);
    SetLastError(opened->existed ? ERROR_ALREADY_EXISTS : 0);
    return h;
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR lpName) {
    if (!lpName || !*lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto opened = lx::platform::openNamedMutex(lpName, false, std::nullopt);
    if (!opened) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    SetLastError(0);
    return KernelObjects::instance().insert(opened->object);
}

BOOL ReleaseMutex(HANDLE hMutex) {
    auto mutex = KernelObjects::instance().getAs<lx::platform::MutexObject>(hMutex);
    if (!mutex)
        return fail(ERROR_INVALID_HANDLE);
    if (!mutex->release(std::this_thread::get_id()))
        return fail(ERROR_NOT_OWNER);
    return TRUE;
}
