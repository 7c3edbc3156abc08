// The Win32 kernel-object calls over the in-process objects.

#include "platform/win32/KernelApi.h"

#include "platform/registry/KernelObjects.h"

#include <algorithm>
#include <vector>

using lx::platform::Event;
using lx::platform::KernelObjects;
using lx::platform::Waitable;

namespace {
thread_local DWORD lastError = 0;
}

DWORD GetLastError() {
    return lastError;
}

void SetLastError(DWORD dwErrCode) {
    lastError = dwErrCode;
}

HANDLE CreateEventA(const void*, BOOL bManualReset, BOOL bInitialState, LPCSTR lpName) {
    auto make = [&] { return std::make_shared<Event>(bManualReset != 0, bInitialState != 0); };
    if (!lpName || !*lpName) {
        HANDLE h = KernelObjects::instance().insert(make());
        SetLastError(ERROR_SUCCESS);
        return h;
    }
    // A named event opens the living one of that name (its reset mode and state unchanged).
    bool existed = false;
    auto object = KernelObjects::instance().openOrCreateNamed(lpName, make, &existed);
    if (!std::dynamic_pointer_cast<Event>(object)) {
        SetLastError(ERROR_INVALID_HANDLE); // the name belongs to another kind of object
        return nullptr;
    }
    HANDLE h = KernelObjects::instance().insert(std::move(object));
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

namespace {
std::shared_ptr<Event> eventOf(HANDLE h) {
    auto e = KernelObjects::instance().getAs<Event>(h);
    if (!e)
        SetLastError(ERROR_INVALID_HANDLE);
    return e;
}
} // namespace

BOOL SetEvent(HANDLE hEvent) {
    auto e = eventOf(hEvent);
    if (!e)
        return 0;
    e->set();
    return 1;
}

BOOL ResetEvent(HANDLE hEvent) {
    auto e = eventOf(hEvent);
    if (!e)
        return 0;
    e->reset();
    return 1;
}

BOOL CloseHandle(HANDLE hObject) {
    if (!KernelObjects::instance().close(hObject)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return 1;
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    return WaitForMultipleObjects(1, &hHandle, 0, dwMilliseconds);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                             DWORD dwMilliseconds) {
    if (nCount == 0 || nCount > MAXIMUM_WAIT_OBJECTS || !lpHandles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<Waitable>> objects;
    objects.reserve(nCount);
    for (DWORD i = 0; i < nCount; ++i) {
        auto o = KernelObjects::instance().get(lpHandles[i]);
        if (!o) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(o));
    }
    if (bWaitAll) {
        // Windows refuses the same object twice in a wait-all.
        auto sorted = objects;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
    }
    return lx::platform::waitForObjects(objects, bWaitAll != 0, dwMilliseconds);
}
