// The Win32 environment, folder, name, special-folder, administrator, time and shutdown calls
// over the machine's system services (SystemServices::current()).

#include "platform/win32/SystemApi.h"

#include "platform/system/ShutdownState.h"
#include "platform/system/SystemServices.h"
#include "platform/system/Win32Text.h"
#include "platform/win32/KernelApi.h"

#include <mutex>
#include <set>
#include <time.h>
#include <unistd.h>

using lx::platform::fromAnsi;
using lx::platform::SystemServices;
using lx::platform::toAnsi;

struct ITEMIDLIST {
    std::string path; // Windows path, UTF-8
};

namespace {

std::mutex pidlMutex;
std::set<const ITEMIDLIST*> livePidls;

std::shared_ptr<SystemServices> services() {
    auto s = SystemServices::current();
    if (!s)
        SetLastError(ERROR_PATH_NOT_FOUND);
    return s;
}

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// A special folder, made (with its parents) when `create`; nothing when it does not exist.
std::optional<std::string> existingFolder(SystemServices& s, int csidl, bool create, DWORD& error) {
    auto path = s.specialFolder(csidl);
    if (!path) {
        error = ERROR_INVALID_PARAMETER;
        return std::nullopt;
    }
    auto& files = s.files();
    if (files.exists(*path))
        return path;
    if (!create) {
        error = ERROR_FILE_NOT_FOUND;
        return std::nullopt;
    }
    std::string partial;
    for (std::size_t i = 0; i <= path->size(); ++i) {
        if (i < path->size() && (*path)[i] != '\\')
            continue;
        partial = path->substr(0, i);
        if (partial.size() > 3 && !files.exists(partial)) {
            const DWORD rc = files.createDirectory(partial);
            if (rc != 0 && rc != static_cast<DWORD>(ERROR_ALREADY_EXISTS)) {
                error = rc;
                return std::nullopt;
            }
        }
    }
    return path;
}

std::uint64_t bootTimeMs() {
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000 +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1'000'000;
}

} // namespace

DWORD ExpandEnvironmentStringsA(LPCSTR lpSrc, LPSTR lpDst, DWORD nSize) {
    if (!lpSrc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto s = services();
    const std::string src = fromAnsi(lpSrc);
    const std::string expanded = toAnsi(s ? s->expand(src) : src);
    const auto needed = static_cast<DWORD>(expanded.size() + 1);
    if (lpDst && nSize > 0) {
        if (nSize >= needed)
            lx::platform::copyTruncated(expanded, lpDst, needed);
        else
            lx::platform::copyTruncated(expanded, lpDst, nSize);
    }
    SetLastError(0);
    return needed;
}

DWORD GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
    auto s = services();
    if (!s || !lpName)
        return 0;
    auto value = s->variable(fromAnsi(lpName));
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    SetLastError(0);
    return lx::platform::copyOutOrSize(toAnsi(*value), lpBuffer, nSize);
}

BOOL SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue) {
    auto s = services();
    if (!s)
        return FALSE;
    if (!lpName || !*lpName)
        return fail(ERROR_INVALID_PARAMETER);
    s->setVariable(fromAnsi(lpName), lpValue ? fromAnsi(lpValue) : std::string());
    return TRUE;
}

UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
    auto s = services();
    if (!s)
        return 0;
    return lx::platform::copyOutOrSize(toAnsi(s->windowsDirectory()), lpBuffer, uSize);
}

UINT GetSystemWindowsDirectoryA(LPSTR lpBuffer, UINT uSize) {
    return GetWindowsDirectoryA(lpBuffer, uSize);
}

UINT GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize) {
    auto s = services();
    if (!s)
        return 0;
    return lx::platform::copyOutOrSize(toAnsi(s->systemDirectory()), lpBuffer, uSize);
}

UINT GetSystemWow64DirectoryA(LPSTR lpBuffer, UINT uSize) {
    auto s = services();
    if (!s)
        return 0;
    auto dir = s->systemWow64Directory();
    if (!dir) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return 0;
    }
    return lx::platform::copyOutOrSize(toAnsi(*dir), lpBuffer, uSize);
}

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
    auto s = services();
    if (!s)
        return 0;
    return lx::platform::copyOutOrSize(toAnsi(s->tempPath()), lpBuffer, nBufferLength);
}

BOOL GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
    auto s = services();
    if (!s)
        return FALSE;
    if (!nSize)
        return fail(ERROR_INVALID_PARAMETER);
    const std::string name = toAnsi(s->computerName());
    if (!lpBuffer || *nSize < name.size() + 1) {
        *nSize = static_cast<DWORD>(name.size() + 1);
        return fail(111); // ERROR_BUFFER_OVERFLOW
    }
    lx::platform::copyTruncated(name, lpBuffer, *nSize);
    *nSize = static_cast<DWORD>(name.size());
    return TRUE;
}

BOOL GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) {
    auto s = services();
    if (!s)
        return FALSE;
    if (!pcbBuffer)
        return fail(ERROR_INVALID_PARAMETER);
    const std::string name = toAnsi(s->userName());
    const auto needed = static_cast<DWORD>(name.size() + 1);
    if (!lpBuffer || *pcbBuffer < needed) {
        *pcbBuffer = needed;
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    lx::platform::copyTruncated(name, lpBuffer, *pcbBuffer);
    *pcbBuffer = needed;
    return TRUE;
}

DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
    if (hModule) {
        SetLastError(126); // ERROR_MOD_NOT_FOUND: no other module is loaded here
        return 0;
    }
    auto s = services();
    if (!s)
        return 0;
    const std::string path = toAnsi(s->modulePath());
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (nSize < path.size() + 1) {
        // Windows truncates and reports the buffer as full.
        lx::platform::copyTruncated(path, lpFilename, nSize);
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    lx::platform::copyTruncated(path, lpFilename, nSize);
    SetLastError(0);
    return static_cast<DWORD>(path.size());
}

BOOL SHGetSpecialFolderPathA(HWND, LPSTR lpszPath, int csidl, BOOL fCreate) {
    auto s = services();
    if (!s || !lpszPath)
        return FALSE;
    DWORD error = 0;
    auto path = existingFolder(*s, csidl, fCreate != FALSE, error);
    if (!path)
        return fail(error);
    lx::platform::copyTruncated(toAnsi(*path), lpszPath, MAX_PATH);
    return TRUE;
}

HRESULT SHGetFolderPathA(HWND, int csidl, HANDLE, DWORD, LPSTR pszPath) {
    auto s = services();
    if (!s || !pszPath)
        return E_INVALIDARG;
    DWORD error = 0;
    const bool create = (csidl & CSIDL_FLAG_CREATE) != 0;
    if (auto path = existingFolder(*s, csidl, create, error)) {
        lx::platform::copyTruncated(toAnsi(*path), pszPath, MAX_PATH);
        return S_OK;
    }
    if (error == static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) {
        // The ANSI call still gives the path of a folder that does not exist, with S_FALSE.
        lx::platform::copyTruncated(toAnsi(*s->specialFolder(csidl)), pszPath, MAX_PATH);
        return S_FALSE;
    }
    pszPath[0] = '\0';
    return E_INVALIDARG;
}

HRESULT SHGetSpecialFolderLocation(HWND, int nFolder, LPITEMIDLIST* ppidl) {
    if (!ppidl)
        return E_INVALIDARG;
    *ppidl = nullptr;
    auto s = services();
    if (!s)
        return E_FAIL;
    DWORD error = 0;
    auto path = existingFolder(*s, nFolder, false, error);
    if (!path)
        return error == static_cast<DWORD>(ERROR_INVALID_PARAMETER)
                   ? E_INVALIDARG
                   : static_cast<HRESULT>(0x80070000u | static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    auto* pidl = new ITEMIDLIST{*path};
    std::lock_guard lock(pidlMutex);
    livePidls.insert(pidl);
    *ppidl = pidl;
    return S_OK;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath) {
    if (!pidl || !pszPath)
        return FALSE;
    {
        std::lock_guard lock(pidlMutex);
        if (!livePidls.contains(pidl)) {
            pszPath[0] = '\0';
            return FALSE;
        }
    }
    lx::platform::copyTruncated(toAnsi(pidl->path), pszPath, MAX_PATH);
    return TRUE;
}

void ILFree(LPITEMIDLIST pidl) {
    if (!pidl)
        return;
    std::lock_guard lock(pidlMutex);
    if (livePidls.erase(pidl))
        delete pidl;
}

void CoTaskMemFree(LPVOID pv) {
    // Only item-id lists are handed out by this machine's calls.
    ILFree(static_cast<LPITEMIDLIST>(pv));
}

BOOL IsUserAnAdmin() {
    auto s = services();
    return s && s->isAdministrator() ? TRUE : FALSE;
}

DWORD GetTickCount() {
    return static_cast<DWORD>(bootTimeMs());
}

ULONGLONG GetTickCount64() {
    return bootTimeMs();
}

BOOL SetProcessWorkingSetSize(HANDLE, std::size_t, std::size_t) {
    return TRUE;
}

HANDLE GetCurrentProcess() {
    return reinterpret_cast<HANDLE>(~std::uintptr_t{0});
}

DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}

BOOL ExitWindowsEx(UINT uFlags, DWORD) {
    auto s = SystemServices::current();
    std::optional<std::filesystem::path> machine;
    // Only a restart or shut-down makes the next open come after a restart.
    if (s && (uFlags & (EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF)))
        machine = s->files().machineDir();
    lx::platform::ShutdownState::request(uFlags, machine);
    return TRUE;
}
