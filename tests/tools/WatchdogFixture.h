#pragma once
// Collects the change batches of a watchdog and waits for them.

#include "Common/SharedClock.h"
#include "tools/RegistryWatchdog.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace lx::tools::test {

class FixedClock final : public common::LocalClock {
public:
    common::LocalTime Now() const override { return common::MakeLocalTime({2026, 3, 4, 13, 5, 6}); }
};

class BatchSink {
public:
    TRegistryWatchdog::ChangeHandler handler() {
        return [this](std::vector<std::string> batch) {
            std::lock_guard guard(mutex_);
            batches_.push_back(std::move(batch));
            cv_.notify_all();
        };
    }
    // The batches, once at least `count` arrived or the time is up.
    std::vector<std::vector<std::string>> wait(std::size_t count,
                                               std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, timeout, [&] { return batches_.size() >= count; });
        return batches_;
    }
    // Lines 2 to 5 of every record of every batch, four per record.
    std::vector<std::string> records(std::size_t count, std::chrono::milliseconds timeout) {
        std::vector<std::string> out;
        for (const auto& batch : wait(count, timeout))
            for (std::size_t i = 0; i < batch.size(); ++i)
                if (i % 5 != 0)
                    out.push_back(batch[i]);
        return out;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<std::vector<std::string>> batches_;
};

} // namespace lx::tools::test
