#include "platform/hive/SubKeyList.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace lx::platform {

SubKeyList::SubKeyList(const SubKeyList& other) {
    *this = other;
}

SubKeyList& SubKeyList::operator=(const SubKeyList& other) {
    if (this == &other)
        return *this;
    auto items = other.size_ ? std::make_unique<Item[]>(other.size_) : nullptr;
    std::copy(other.begin(), other.end(), items.get());
    items_ = std::move(items);
    size_ = capacity_ = other.size_;
    return *this;
}

SubKeyList::SubKeyList(SubKeyList&& other) noexcept
    : items_(std::move(other.items_)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

SubKeyList& SubKeyList::operator=(SubKeyList&& other) noexcept {
    items_ = std::move(other.items_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
}

void SubKeyList::reallocate(std::size_t capacity) {
    if (capacity > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many sub-keys");
    auto items = capacity ? std::make_unique<Item[]>(capacity) : nullptr;
    std::move(items_.get(), items_.get() + size_, items.get());
    items_ = std::move(items);
    capacity_ = static_cast<std::uint32_t>(capacity);
}

void SubKeyList::insert(std::size_t i, Item key) {
    if (size_ == capacity_)
        reallocate(std::max<std::size_t>(1, std::size_t{capacity_} * 2));
    std::move_backward(items_.get() + i, items_.get() + size_, items_.get() + size_ + 1);
    items_[i] = std::move(key);
    ++size_;
}

SubKeyList::Item SubKeyList::take(std::size_t i) {
    Item key = std::move(items_[i]);
    std::move(items_.get() + i + 1, items_.get() + size_, items_.get() + i);
    items_[--size_].reset();
    return key;
}

void SubKeyList::clear() {
    items_.reset();
    size_ = capacity_ = 0;
}

void SubKeyList::shrinkToFit() {
    if (capacity_ != size_)
        reallocate(size_);
}

} // namespace lx::platform
