#pragma once
// The registry's reader-writer lock. Every registry call takes it for reading, and a scan makes
// millions of calls, so reading costs one atomic update each way. As with the default
// std::shared_mutex on Linux, readers are preferred: a reader waits only while a writer holds
// the lock, so a thread may take it for reading again while it reads. Writers wait for the
// readers to leave. Meets the SharedMutex requirements (std::unique_lock, std::shared_lock).

#include <atomic>
#include <cstdint>

namespace lx::platform {

class RegistryLock {
public:
    RegistryLock() = default;
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

    void lock_shared() {
        std::uint32_t s = state_.load(std::memory_order_relaxed);
        for (;;) {
            if (!(s & kWriter)) {
                if (state_.compare_exchange_weak(s, s + 1, std::memory_order_acquire,
                                                 std::memory_order_relaxed))
                    return;
                continue;
            }
            state_.wait(s, std::memory_order_relaxed);
            s = state_.load(std::memory_order_relaxed);
        }
    }

    bool try_lock_shared() {
        std::uint32_t s = state_.load(std::memory_order_relaxed);
        while (!(s & kWriter))
            if (state_.compare_exchange_weak(s, s + 1, std::memory_order_acquire,
                                             std::memory_order_relaxed))
                return true;
        return false;
    }

    void unlock_shared() {
        // The last reader out wakes a waiting writer. Both sides use sequentially consistent
        // operations, so either the reader sees the writer waiting or the writer sees no reader.
        if (state_.fetch_sub(1, std::memory_order_seq_cst) == 1 &&
            writersWaiting_.load(std::memory_order_seq_cst) > 0)
            state_.notify_all();
    }

    void lock() {
        writersWaiting_.fetch_add(1, std::memory_order_seq_cst);
        for (;;) {
            std::uint32_t s = state_.load(std::memory_order_seq_cst);
            if (s == 0) {
                if (state_.compare_exchange_weak(s, kWriter, std::memory_order_acquire,
                                                 std::memory_order_relaxed))
                    break;
                continue;
            }
            state_.wait(s, std::memory_order_relaxed);
        }
        writersWaiting_.fetch_sub(1, std::memory_order_relaxed);
    }

    bool try_lock() {
        std::uint32_t s = 0;
        return state_.compare_exchange_strong(s, kWriter, std::memory_order_acquire,
                                              std::memory_order_relaxed);
    }

    void unlock() {
        state_.store(0, std::memory_order_release);
        state_.notify_all(); // readers and writers waiting for the writer to leave
    }

private:
    static constexpr std::uint32_t kWriter = 1u << 31; // below it: the number of readers

    std::atomic<std::uint32_t> state_{0};
    std::atomic<std::uint32_t> writersWaiting_{0};
};

} // namespace lx::platform
