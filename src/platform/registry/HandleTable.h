#pragma once
// The open handles of a registry: handle value -> object, in one open-addressing array. A walk
// opens and closes a handle per key, and a node allocated and freed for each cost more than
// the look-up. Values are never 0. Not locked: the registry guards it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace lx::platform {

template <class T> class HandleTable {
public:
    std::size_t size() const { return size_; }

    // The object of `value`, or null.
    const std::shared_ptr<T>* find(std::uintptr_t value) const {
        if (slots_.empty() || value == 0) // 0 marks a free slot
            return nullptr;
        for (std::size_t i = home(value);; i = next(i)) {
            const Slot& s = slots_[i];
            if (s.value == value)
                return &s.object;
            if (s.value == 0)
                return nullptr;
        }
    }

    // Adds a value not in the table.
    void insert(std::uintptr_t value, std::shared_ptr<T> object) {
        if ((size_ + 1) * 2 > slots_.size())
            grow();
        std::size_t i = home(value);
        while (slots_[i].value != 0)
            i = next(i);
        slots_[i] = Slot{value, std::move(object)};
        ++size_;
    }

    // Takes `value` out; null when it was not in the table.
    std::shared_ptr<T> erase(std::uintptr_t value) {
        if (slots_.empty() || value == 0)
            return nullptr;
        std::size_t i = home(value);
        while (slots_[i].value != value) {
            if (slots_[i].value == 0)
                return nullptr;
            i = next(i);
        }
        std::shared_ptr<T> object = std::move(slots_[i].object);
        slots_[i].value = 0;
        --size_;
        // Moves later entries of the run back into the gap, so that every entry stays
        // reachable from its home slot without markers for removed ones.
        for (std::size_t gap = i, j = next(i); slots_[j].value != 0; j = next(j)) {
            const std::size_t h = home(slots_[j].value);
            // The entry at j may fill the gap when its home does not lie in (gap, j].
            const bool between = gap <= j ? (gap < h && h <= j) : (gap < h || h <= j);
            if (between)
                continue;
            slots_[gap] = std::move(slots_[j]);
            slots_[j].value = 0;
            gap = j;
        }
        return object;
    }

private:
    struct Slot {
        std::uintptr_t value = 0;
        std::shared_ptr<T> object;
    };

    // Handle values step by 4; their numbers spread evenly over the slots.
    std::size_t home(std::uintptr_t value) const { return (value >> 2) & (slots_.size() - 1); }
    std::size_t next(std::size_t i) const { return (i + 1) & (slots_.size() - 1); }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.clear();
        slots_.resize(old.empty() ? 64 : old.size() * 2);
        size_ = 0;
        for (Slot& s : old)
            if (s.value != 0)
                insert(s.value, std::move(s.object));
    }

    std::vector<Slot> slots_;
    std::size_t size_ = 0;
};

} // namespace lx::platform
