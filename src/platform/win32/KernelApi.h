#pragma once
// Thread-local last-error value of the Win32-style calls, and the kernel-object calls (events,
// waits, handles) answered by the in-process objects of lx::platform (registry/KernelObjects.h).

#include "platform/win32/WinTypes.h"

DWORD GetLastError();
void SetLastError(DWORD dwErrCode);

// Declared with the registry calls too; repeated here so that kernel-only callers need one header.
HANDLE CreateEventA(const void* lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                    LPCSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);
BOOL CloseHandle(HANDLE hObject);
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                             DWORD dwMilliseconds);
