#include "platform/registry/ChangeNotifier.h"

#include "platform/registry/KernelObjects.h"

namespace lx::platform {

namespace {
bool isSelfOrAncestor(const RegKey* candidate, const RegKey& key) {
    for (const RegKey* k = &key; k; k = k->parent())
        if (k == candidate)
            return true;
    return false;
}
} // namespace

void ChangeNotifier::add(Registration registration) {
    std::lock_guard lock(mutex_);
    registrations_.push_back(std::move(registration));
    count_ = registrations_.size();
}

template <class Pred> void ChangeNotifier::fireIf(Pred pred) {
    std::vector<std::shared_ptr<Event>> fired;
    {
        std::lock_guard lock(mutex_);
        std::erase_if(registrations_, [&](Registration& r) {
            if (!pred(r))
                return false;
            fired.push_back(std::move(r.event));
            return true;
        });
        count_ = registrations_.size();
    }
    for (auto& e : fired)
        e->set();
}

void ChangeNotifier::changed(const RegKey& key, DWORD what) {
    if (empty())
        return;
    fireIf([&](const Registration& r) {
        if (!(r.filter & what))
            return false;
        for (const auto& watched : r.keys) {
            if (watched.get() == &key)
                return true;
            if (r.subtree && isSelfOrAncestor(watched.get(), key))
                return true;
        }
        return false;
    });
}

void ChangeNotifier::keysDeleted() {
    if (empty())
        return;
    fireIf([](const Registration& r) {
        for (const auto& watched : r.keys)
            if (watched->deleted())
                return true;
        return false;
    });
}

void ChangeNotifier::ownerClosed(const void* owner) {
    if (empty())
        return;
    fireIf([owner](const Registration& r) { return r.owner == owner; });
}

} // namespace lx::platform
