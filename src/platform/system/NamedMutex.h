#pragma once
// Win32 mutexes. Ownership is per thread and recursive; a wait takes it. A named mutex is one
// object per name in this process and, across processes, a lock file
// "<machine>/.lumivex/<name>.lock" held with flock: while another process holds it, creating
// the mutex here still gives a handle, with ERROR_ALREADY_EXISTS, and waits on it succeed only
// once that process let go of the lock.

#include "platform/registry/KernelObjects.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace lx::platform {

class MutexObject final : public Waitable {
public:
    MutexObject() = default;
    ~MutexObject() override;

    // Holds the lock file when it is free; false when another process holds it.
    bool attachLockFile(const std::filesystem::path& file);
    void takeOwnership(std::thread::id owner);
    // False when `self` does not own the mutex.
    bool release(std::thread::id self);

    bool isSignalled(std::thread::id waiter) const override;
    bool acquire(std::thread::id waiter) override;

private:
    bool tryLockFile() const;

    std::thread::id owner_;
    unsigned count_ = 0;
    mutable int lockFd_ = -1;
    mutable bool lockHeld_ = true; // unnamed mutexes have no lock to wait for
};

struct MutexOpen {
    std::shared_ptr<MutexObject> object;
    bool existed = false;
};

// The mutex of that name in this process (made when `create`), or a new unnamed one.
std::optional<MutexOpen> openNamedMutex(const std::string& name, bool create,
                                        const std::optional<std::filesystem::path>& lockFolder);

} // namespace lx::platform
