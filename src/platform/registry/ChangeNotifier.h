#pragma once
// RegNotifyChangeKeyValue registrations: one-shot, each signalling its event on the next
// matching change, on the deletion of a watched key, or when the handle it came from closes.

#include "platform/hive/RegTree.h"
#include "platform/win32/WinTypes.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace lx::platform {

class Event;

class ChangeNotifier {
public:
    struct Registration {
        std::vector<std::shared_ptr<RegKey>> keys; // two for a merged classes key
        bool subtree = false;
        DWORD filter = 0;
        std::shared_ptr<Event> event;
        const void* owner = nullptr; // the handle that registered
    };

    void add(Registration registration);
    // A change of kind `what` (REG_NOTIFY_CHANGE_*) to the attached key `key`. The caller holds
    // the registry's write lock, so the key's parent chain is stable.
    void changed(const RegKey& key, DWORD what);
    // Signals every registration on a key that is now deleted.
    void keysDeleted();
    // Signals every registration made through `owner`.
    void ownerClosed(const void* owner);
    bool empty() const { return count_.load(std::memory_order_relaxed) == 0; }

private:
    template <class Pred> void fireIf(Pred pred);

    std::mutex mutex_;
    std::vector<Registration> registrations_;
    std::atomic<size_t> count_{0};
};

} // namespace lx::platform
