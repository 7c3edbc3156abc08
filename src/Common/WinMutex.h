#pragma once
// TNVLXWinMutex: one unnamed mutex of the machine, owned by the object.

#include "platform/win32/WinTypes.h"

#include <stdexcept>

namespace lx::common {

class MutexException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TNVLXWinMutex {
public:
    // Creates the mutex, not owned; MutexException "Error creating mutex object" when that fails.
    TNVLXWinMutex();
    virtual ~TNVLXWinMutex();
    TNVLXWinMutex(const TNVLXWinMutex&) = delete;
    TNVLXWinMutex& operator=(const TNVLXWinMutex&) = delete;

    // Wait without limit / without waiting; the wait's result (WAIT_OBJECT_0, WAIT_TIMEOUT, or
    // WAIT_FAILED once closed). An abandoned mutex raises MutexException "Mutex  abandoned".
    virtual DWORD Acquire();
    virtual DWORD TryAcquire();
    // True when the mutex was released, false when this thread did not own it.
    virtual bool Release();
    virtual void Close();

    HANDLE Handle() const { return handle_; }

private:
    DWORD Wait(DWORD milliseconds);

    HANDLE handle_ = nullptr;
};

} // namespace lx::common
