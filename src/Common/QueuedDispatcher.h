#pragma once
// A dispatcher whose user-interface thread is the thread that created it and that drains a call
// queue itself (ProcessMessages / RunUntil), as a message loop would. Send from that thread runs
// the call at once; from any other thread it waits until the loop has run it.

#include "Common/NotifyDispatcher.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace lx::common {

class QueuedDispatcher final : public NotifyDispatcher {
public:
    QueuedDispatcher();
    ~QueuedDispatcher() override;

    void Send(const std::function<void()>& call) override;
    void Post(std::function<void()> call) override;
    // Runs the queued calls; only on the owning thread.
    void ProcessMessages() override;
    // Runs calls as they arrive until `done` holds or the timeout passes; true when `done` held.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    std::thread::id Owner() const { return owner_; }

private:
    struct Item;
    bool runOne(std::unique_lock<std::mutex>& lock);

    std::thread::id owner_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Item>> queue_;
    bool closed_ = false;
};

} // namespace lx::common
