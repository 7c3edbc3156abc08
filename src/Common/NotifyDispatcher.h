#pragma once
// How notifications reach the user-interface thread. The GUI runs them there (blocking queued
// calls); the command line and the tests use DirectDispatcher or QueuedDispatcher.

#include <functional>

namespace lx::common {

class NotifyDispatcher {
public:
    virtual ~NotifyDispatcher() = default;
    // Runs `call` on the user-interface thread and returns when it has returned.
    virtual void Send(const std::function<void()>& call) = 0;
    // Queues `call` for the user-interface thread and returns at once.
    virtual void Post(std::function<void()> call) = 0;
    // On the user-interface thread: handle what is pending (user input, posted calls).
    virtual void ProcessMessages() {}
};

// Runs every call on the calling thread, posted ones included.
class DirectDispatcher final : public NotifyDispatcher {
public:
    void Send(const std::function<void()>& call) override { call(); }
    void Post(std::function<void()> call) override { call(); }
};

} // namespace lx::common
