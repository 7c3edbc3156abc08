#pragma once
// The write lock of one machine folder among our processes: an exclusive flock on
// "<machine>/.lumivex/registry.lock". A command-line change holds it from loading the hives to
// the last rename; a window only while it writes. One owner per object, not re-entrant; the
// kernel lets go when the process ends, however it ends.

#include <chrono>
#include <filesystem>
#include <string>

namespace lx::platform {

class MachineLock {
public:
    explicit MachineLock(std::filesystem::path stateDir);
    ~MachineLock();
    MachineLock(const MachineLock&) = delete;
    MachineLock& operator=(const MachineLock&) = delete;

    // Waits up to `wait` for the lock; false with `error` when another process kept it or the
    // lock file cannot be made.
    bool acquire(std::chrono::milliseconds wait, std::string& error);
    void release();
    bool held() const { return held_; }

    static constexpr const char* kFileName = "registry.lock";

private:
    std::filesystem::path file_;
    int fd_ = -1;
    bool held_ = false;
};

// Holds a lock for one scope when it was not held already.
class MachineLockScope {
public:
    MachineLockScope(MachineLock& lock, std::chrono::milliseconds wait, std::string& error)
        : lock_(lock), took_(!lock.held()) {
        ok_ = !took_ || lock_.acquire(wait, error);
    }
    ~MachineLockScope() {
        if (took_ && ok_)
            lock_.release();
    }
    MachineLockScope(const MachineLockScope&) = delete;
    MachineLockScope& operator=(const MachineLockScope&) = delete;
    bool ok() const { return ok_; }

private:
    MachineLock& lock_;
    bool took_;
    bool ok_ = false;
};

} // namespace lx::platform
