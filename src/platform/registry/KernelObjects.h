#pragma once
// In-process kernel objects: waitable objects with a signalled state, the handle table that
// issues HANDLE values for them, and waits on one or many of them.
//
// All signalled states are guarded by one process-wide kernel mutex, so that a wait on several
// objects sees them consistently and can take them atomically (wait-all, auto-reset events,
// mutex ownership). A derived object changes its state only inside update(), which holds that
// mutex and wakes every waiter afterwards.

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>

namespace lx::platform {

class Waitable : public std::enable_shared_from_this<Waitable> {
public:
    Waitable() = default;
    Waitable(const Waitable&) = delete;
    Waitable& operator=(const Waitable&) = delete;
    virtual ~Waitable() = default;

    // Whether a wait by `waiter` would be satisfied now. Called with the kernel mutex held.
    virtual bool isSignalled(std::thread::id waiter) const = 0;
    // The wait by `waiter` is satisfied by this object: consume what the wait takes (an
    // auto-reset event resets, a mutex becomes owned). Return true when the object was abandoned
    // (the wait then reports WAIT_ABANDONED_0 + index). Called with the kernel mutex held.
    virtual bool acquire(std::thread::id waiter) { return false; }

protected:
    // Runs `change` with the kernel mutex held, then wakes all waiters to re-check.
    void update(const std::function<void()>& change);
};

// A Win32 event: manual-reset stays signalled until reset; auto-reset releases one waiter.
class Event final : public Waitable {
public:
    Event(bool manualReset, bool initialState)
        : manualReset_(manualReset), signalled_(initialState) {}
    void set();
    void reset();
    bool manualReset() const { return manualReset_; }

    bool isSignalled(std::thread::id) const override { return signalled_; }
    bool acquire(std::thread::id) override;

private:
    const bool manualReset_;
    bool signalled_;
};

// The process's handle table. Handle values are never reused, so a stale handle fails with
// ERROR_INVALID_HANDLE instead of reaching a newer object.
class KernelObjects {
public:
    static KernelObjects& instance();

    HANDLE insert(std::shared_ptr<Waitable> object);
    std::shared_ptr<Waitable> get(HANDLE h) const;
    template <class T> std::shared_ptr<T> getAs(HANDLE h) const {
        return std::dynamic_pointer_cast<T>(get(h));
    }
    // Drops the handle; the object lives on while others hold it. False for an unknown handle.
    bool close(HANDLE h);

    // Named objects (case-sensitive names, one namespace for every kind, as Windows has): the
    // living object of that name, or the one `make` creates and registers. `existed` tells which.
    // A name lives as long as its object does.
    std::shared_ptr<Waitable>
    openOrCreateNamed(const std::string& name,
                      const std::function<std::shared_ptr<Waitable>()>& make,
                      bool* existed = nullptr);
    std::shared_ptr<Waitable> findNamed(const std::string& name) const;

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Waitable>> table_;
    std::unordered_map<std::string, std::weak_ptr<Waitable>> named_;
    std::uintptr_t next_ = 0x1000;
};

// Waits until one (waitAll false) or all objects are signalled, or the timeout (ms, INFINITE
// for none) runs out. Returns WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i or WAIT_TIMEOUT; no object
// may be null and duplicates are allowed only for wait-any (callers check count and handles).
DWORD waitForObjects(std::span<const std::shared_ptr<Waitable>> objects, bool waitAll,
                     DWORD milliseconds);

} // namespace lx::platform
