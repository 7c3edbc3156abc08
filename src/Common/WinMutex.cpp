#include "Common/WinMutex.h"

#include "platform/win32/KernelApi.h"
#include "platform/win32/SystemApi.h"

namespace lx::common {

TNVLXWinMutex::TNVLXWinMutex() : handle_(CreateMutexA(nullptr, FALSE, nullptr)) {
    if (!handle_)
        throw MutexException("Error creating mutex object");
}

TNVLXWinMutex::~TNVLXWinMutex() {
    TNVLXWinMutex::Close();
}

DWORD TNVLXWinMutex::Wait(DWORD milliseconds) {
    const DWORD result = WaitForSingleObject(handle_, milliseconds);
    if (result == WAIT_ABANDONED_0)
        throw MutexException("Mutex  abandoned");
    return result;
}

DWORD TNVLXWinMutex::Acquire() {
    return Wait(INFINITE);
}

DWORD TNVLXWinMutex::TryAcquire() {
    return Wait(0);
}

bool TNVLXWinMutex::Release() {
    return handle_ && ReleaseMutex(handle_) != FALSE;
}

void TNVLXWinMutex::Close() {
    if (handle_)
        CloseHandle(handle_);
    handle_ = nullptr;
}

} // namespace lx::common
