// The session-wide window calls of UserApi.h over the machine's shell state.

#include "platform/win32/UserApi.h"

#include "platform/system/MachineShell.h"
#include "platform/text/Encoding.h"
#include "platform/win32/KernelApi.h"

#include <cstring>
#include <string>

using lx::platform::MachineShell;

namespace {

// The handles the machine gives its two shell windows.
HWND const kTaskbar = reinterpret_cast<HWND>(std::uintptr_t{0x10010});
HWND const kStartButton = reinterpret_cast<HWND>(std::uintptr_t{0x10020});
constexpr std::uintptr_t kStartButtonAtom = 0xC017;

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

bool isAtom(LPCSTR name) {
    return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF;
}

} // namespace

BOOL ShutdownBlockReasonCreate(HWND hWnd, LPCWSTR pwszReason) {
    if (!pwszReason)
        return fail(ERROR_INVALID_PARAMETER);
    MachineShell::instance().setBlockReason(reinterpret_cast<std::uintptr_t>(hWnd),
                                            lx::text::utf16ToUtf8(std::u16string(pwszReason)));
    SetLastError(0);
    return TRUE;
}

BOOL ShutdownBlockReasonDestroy(HWND hWnd) {
    if (!MachineShell::instance().clearBlockReason(reinterpret_cast<std::uintptr_t>(hWnd)))
        return fail(ERROR_INVALID_PARAMETER);
    SetLastError(0);
    return TRUE;
}

BOOL ShutdownBlockReasonQuery(HWND hWnd, LPWSTR pwszBuff, LPDWORD pcchBuff) {
    if (!pcchBuff)
        return fail(ERROR_INVALID_PARAMETER);
    auto reason = MachineShell::instance().blockReason(reinterpret_cast<std::uintptr_t>(hWnd));
    if (!reason)
        return fail(ERROR_FILE_NOT_FOUND);
    const std::u16string wide = lx::text::utf8ToUtf16(*reason);
    if (!pwszBuff) {
        *pcchBuff = static_cast<DWORD>(wide.size() + 1);
        return TRUE;
    }
    if (*pcchBuff < wide.size() + 1) {
        *pcchBuff = static_cast<DWORD>(wide.size() + 1);
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(pwszBuff, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    *pcchBuff = static_cast<DWORD>(wide.size() + 1);
    return TRUE;
}

HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
    if (lpClassName && !isAtom(lpClassName) && std::strcmp(lpClassName, "Shell_TrayWnd") == 0 &&
        (!lpWindowName || *lpWindowName == '\0'))
        return kTaskbar;
    if (lpClassName && isAtom(lpClassName) &&
        reinterpret_cast<std::uintptr_t>(lpClassName) == kStartButtonAtom && lpWindowName &&
        std::strcmp(lpWindowName, "Start") == 0)
        return kStartButton;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

BOOL ShowWindow(HWND hWnd, INT nCmdShow) {
    MachineShell& shell = MachineShell::instance();
    const bool show = nCmdShow != SW_HIDE;
    if (hWnd == kTaskbar) {
        const bool was = shell.taskbarVisible();
        shell.setTaskbarVisible(show);
        return was ? TRUE : FALSE;
    }
    if (hWnd == kStartButton) {
        const bool was = shell.startButtonVisible();
        shell.setStartButtonVisible(show);
        return was ? TRUE : FALSE;
    }
    return fail(ERROR_INVALID_HANDLE);
}

BOOL IsWindowVisible(HWND hWnd) {
    if (hWnd == kTaskbar)
        return MachineShell::instance().taskbarVisible() ? TRUE : FALSE;
    if (hWnd == kStartButton)
        return MachineShell::instance().startButtonVisible() ? TRUE : FALSE;
    return FALSE;
}
