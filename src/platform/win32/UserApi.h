#pragma once
// Window-manager calls that reach the Windows session rather than our own windows, answered by
// the machine's shell state (system/MachineShell.h): the reason that blocks a log-off or
// shutdown, and the shell's taskbar and Start button. The host's desktop is never touched.

#include "platform/win32/SystemApi.h"

using LPCWSTR = const char16_t*;
using LPWSTR = char16_t*;

// Records why `hWnd` blocks a shutdown (UTF-16, zero-terminated); a second call replaces it.
BOOL ShutdownBlockReasonCreate(HWND hWnd, LPCWSTR pwszReason);
// FALSE with ERROR_INVALID_PARAMETER when the window recorded no reason.
BOOL ShutdownBlockReasonDestroy(HWND hWnd);
// The recorded reason; with a null buffer only its length (characters with the zero).
BOOL ShutdownBlockReasonQuery(HWND hWnd, LPWSTR pwszBuff, LPDWORD pcchBuff);

// Top-level windows of the machine's shell: class "Shell_TrayWnd" (the taskbar), and the window
// titled "Start" whose class is the atom 0xC017 (MAKEINTATOM). Null for any other.
HWND FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
// SW_HIDE hides, every other command shows; returns whether it was visible before.
BOOL ShowWindow(HWND hWnd, INT nCmdShow);
BOOL IsWindowVisible(HWND hWnd);

inline LPCSTR MAKEINTATOM(WORD atom) {
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(atom));
}
