#include "Common/QueuedDispatcher.h"

#include <algorithm>

namespace lx::common {

struct QueuedDispatcher::Item {
    std::function<void()> call;
    bool waited = false;
    bool done = false;
};

QueuedDispatcher::QueuedDispatcher() : owner_(std::this_thread::get_id()) {}

QueuedDispatcher::~QueuedDispatcher() {
    // Release senders still waiting: their calls will not run.
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (auto& item : queue_)
        item->done = true;
    queue_.clear();
    wake_.notify_all();
}

void QueuedDispatcher::Send(const std::function<void()>& call) {
    if (std::this_thread::get_id() == owner_) {
        call();
        return;
    }
    auto item = std::make_shared<Item>();
    item->call = call;
    item->waited = true;
    std::unique_lock lock(mutex_);
    if (closed_)
        return;
    queue_.push_back(item);
    wake_.notify_all();
    wake_.wait(lock, [&] { return item->done; });
}

void QueuedDispatcher::Post(std::function<void()> call) {
    auto item = std::make_shared<Item>();
    item->call = std::move(call);
    std::lock_guard lock(mutex_);
    if (closed_)
        return;
    queue_.push_back(std::move(item));
    wake_.notify_all();
}

bool QueuedDispatcher::runOne(std::unique_lock<std::mutex>& lock) {
    if (queue_.empty())
        return false;
    auto item = queue_.front();
    queue_.pop_front();
    lock.unlock();
    try {
        item->call();
    } catch (...) {
        // A failing handler must not leave its sender waiting.
    }
    lock.lock();
    item->done = true;
    if (item->waited)
        wake_.notify_all();
    return true;
}

void QueuedDispatcher::ProcessMessages() {
    std::unique_lock lock(mutex_);
    while (runOne(lock)) {
    }
}

bool QueuedDispatcher::RunUntil(const std::function<bool()>& done,
                                std::chrono::milliseconds timeout) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
        while (runOne(lock)) {
        }
        lock.unlock();
        if (done())
            return true;
        lock.lock();
        const auto now = steady_clock::now();
        if (now >= deadline)
            return false;
        // `done` may turn true without a queued call, so look again now and then.
        const auto slice = std::min<steady_clock::duration>(milliseconds(10), deadline - now);
        wake_.wait_for(lock, slice, [&] { return !queue_.empty(); });
    }
}

} // namespace lx::common
