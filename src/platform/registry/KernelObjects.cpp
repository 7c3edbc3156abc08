#include "platform/registry/KernelObjects.h"

#include <chrono>
#include <condition_variable>
#include <optional>

namespace lx::platform {

namespace {

std::mutex& kernelMutex() {
    static std::mutex m;
    return m;
}

std::condition_variable& kernelChanged() {
    static std::condition_variable cv;
    return cv;
}

} // namespace

void Waitable::update(const std::function<void()>& change) {
    {
        std::lock_guard lock(kernelMutex());
        change();
    }
    kernelChanged().notify_all();
}

void Event::set() {
    update([this] { signalled_ = true; });
}

void Event::reset() {
    update([this] { signalled_ = false; });
}

bool Event::acquire(std::thread::id) {
    if (!manualReset_)
        signalled_ = false;
    return false;
}

KernelObjects& KernelObjects::instance() {
    static KernelObjects objects;
    return objects;
}

HANDLE KernelObjects::insert(std::shared_ptr<Waitable> object) {
    if (!object)
        return nullptr;
    std::lock_guard lock(mutex_);
    const auto value = next_;
    next_ += 4;
    table_.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<Waitable> KernelObjects::get(HANDLE h) const {
    std::lock_guard lock(mutex_);
    auto it = table_.find(reinterpret_cast<std::uintptr_t>(h));
    return it == table_.end() ? nullptr : it->second;
}

bool KernelObjects::close(HANDLE h) {
    std::shared_ptr<Waitable> dropped; // destroyed outside the table's lock
    std::lock_guard lock(mutex_);
    auto it = table_.find(reinterpret_cast<std::uintptr_t>(h));
    if (it == table_.end())
        return false;
    dropped = std::move(it->second);
    table_.erase(it);
    return true;
}

std::shared_ptr<Waitable>
KernelObjects::openOrCreateNamed(const std::string& name,
                                 const std::function<std::shared_ptr<Waitable>()>& make,
                                 bool* existed) {
    std::lock_guard lock(mutex_);
    auto& slot = named_[name];
    if (auto living = slot.lock()) {
        if (existed)
            *existed = true;
        return living;
    }
    if (existed)
        *existed = false;
    auto created = make();
    slot = created;
    // Forget names whose objects are gone, so the map does not grow without bound.
    std::erase_if(named_, [](const auto& entry) { return entry.second.expired(); });
    return created;
}

std::shared_ptr<Waitable> KernelObjects::findNamed(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = named_.find(name);
    return it == named_.end() ? nullptr : it->second.lock();
}

DWORD waitForObjects(std::span<const std::shared_ptr<Waitable>> objects, bool waitAll,
                     DWORD milliseconds) {
    const auto self = std::this_thread::get_id();
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (milliseconds != INFINITE)
        deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);

    std::unique_lock lock(kernelMutex());
    for (;;) {
        if (waitAll) {
            bool all = true;
            for (const auto& o : objects)
                all = all && o->isSignalled(self);
            if (all) {
                std::optional<DWORD> abandoned;
                for (DWORD i = 0; i < objects.size(); ++i)
                    if (objects[i]->acquire(self) && !abandoned)
                        abandoned = i;
                return abandoned ? WAIT_ABANDONED_0 + *abandoned : WAIT_OBJECT_0;
            }
        } else {
            for (DWORD i = 0; i < objects.size(); ++i)
                if (objects[i]->isSignalled(self))
                    return objects[i]->acquire(self) ? WAIT_ABANDONED_0 + i : WAIT_OBJECT_0 + i;
        }
        if (!deadline)
            kernelChanged().wait(lock);
        else if (kernelChanged().wait_until(lock, *deadline) == std::cv_status::timeout &&
                 std::chrono::steady_clock::now() >= *deadline) {
            // One last look: a change may have raced the timeout.
            bool ready = waitAll;
            for (const auto& o : objects)
                ready = waitAll ? ready && o->isSignalled(self) : ready || o->isSignalled(self);
            if (!ready)
                return WAIT_TIMEOUT;
        }
    }
}

} // namespace lx::platform
