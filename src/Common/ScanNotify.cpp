#include "Common/ScanNotify.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace lx::common {

namespace {

std::atomic<ScanNotifyTarget*> gTarget{nullptr};
// Changes with every new target, so a notice posted to a page is not delivered to a later page
// that happens to live at the same address.
std::atomic<std::uint64_t> gGeneration{0};
// The target's WantsWalkStarted, read when it was set.
std::atomic<bool> gWantsWalk{false};

std::mutex gDispatcherMutex;
// Changes with every new dispatcher, so that each thread may keep the one it used last.
std::atomic<std::uint64_t> gDispatcherVersion{1};

// The dispatcher for this thread's next notice: a walk sends two per key, and taking the lock
// and a new reference each time cost more than the notice.
NotifyDispatcher& threadDispatcher() {
    thread_local std::uint64_t version = 0;
    thread_local std::shared_ptr<NotifyDispatcher> held;
    const std::uint64_t now = gDispatcherVersion.load(std::memory_order_acquire);
    if (version != now || !held) {
        held = CurrentNotifyDispatcher();
        version = now;
    }
    return *held;
}

std::shared_ptr<NotifyDispatcher>& dispatcherSlot() {
    static std::shared_ptr<NotifyDispatcher> d = std::make_shared<DirectDispatcher>();
    return d;
}

template <class F> void send(F&& operation) {
    if (!gTarget.load())
        return;
    NotifyDispatcher& d = threadDispatcher();
    d.Send([&] {
        if (ScanNotifyTarget* t = gTarget.load())
            operation(*t, d);
    });
}

} // namespace

void SetNotifyTarget(ScanNotifyTarget* target) {
    gWantsWalk.store(target && target->WantsWalkStarted());
    if (gTarget.exchange(target) != target)
        ++gGeneration;
}

ScanNotifyTarget* NotifyTarget() {
    return gTarget.load();
}

void SetNotifyDispatcher(std::shared_ptr<NotifyDispatcher> dispatcher) {
    std::lock_guard lock(gDispatcherMutex);
    dispatcherSlot() = dispatcher ? std::move(dispatcher) : std::make_shared<DirectDispatcher>();
    gDispatcherVersion.fetch_add(1, std::memory_order_release);
}

std::shared_ptr<NotifyDispatcher> CurrentNotifyDispatcher() {
    std::lock_guard lock(gDispatcherMutex);
    return dispatcherSlot();
}

void NotifySectionStarted() {
    send([](ScanNotifyTarget& t, NotifyDispatcher& d) {
        t.SectionStarted();
        d.ProcessMessages();
    });
}

void NotifyScannedCount(int count) {
    send([count](ScanNotifyTarget& t, NotifyDispatcher&) { t.ShowScannedCount(count); });
}

void NotifyCurrentPath(const std::string& path) {
    send([&path](ScanNotifyTarget& t, NotifyDispatcher&) { t.ShowCurrentPath(path); });
}

void NotifySectionProgress(int percent) {
    send([percent](ScanNotifyTarget& t, NotifyDispatcher&) { t.ShowSectionProgress(percent); });
}

void NotifyItemFound() {
    send([](ScanNotifyTarget& t, NotifyDispatcher&) { t.ItemFound(); });
}

void NotifyWalkStarted(int value) {
    if (!gWantsWalk.load(std::memory_order_relaxed))
        return;
    send([value](ScanNotifyTarget& t, NotifyDispatcher&) { t.WalkStarted(value); });
}

void NotifyScanFinished() {
    // Generation first: a target replaced in between then fails the check at delivery.
    const std::uint64_t generation = gGeneration.load();
    ScanNotifyTarget* target = gTarget.load();
    if (!target)
        return;
    CurrentNotifyDispatcher()->Post([target, generation] {
        if (gTarget.load() == target && gGeneration.load() == generation)
            target->ScanFinished();
    });
}

} // namespace lx::common
