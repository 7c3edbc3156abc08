#pragma once
// The sub-keys of a key: shared pointers in an array that takes 16 bytes in the key where a
// vector takes 24. A hive holds hundreds of thousands of keys, most of them leaves.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>

namespace lx::platform {

class RegKey;

class SubKeyList {
public:
    using Item = std::shared_ptr<RegKey>;

    SubKeyList() = default;
    SubKeyList(const SubKeyList& other);
    SubKeyList& operator=(const SubKeyList& other);
    SubKeyList(SubKeyList&& other) noexcept;
    SubKeyList& operator=(SubKeyList&& other) noexcept;

    const Item* begin() const { return items_.get(); }
    const Item* end() const { return items_.get() + size_; }
    std::reverse_iterator<const Item*> rbegin() const { return std::reverse_iterator(end()); }
    std::reverse_iterator<const Item*> rend() const { return std::reverse_iterator(begin()); }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::size_t capacity() const { return capacity_; }
    const Item& operator[](std::size_t i) const { return items_[i]; }
    const Item& back() const { return items_[size_ - 1]; }

    // Puts `key` at position i (0 <= i <= size()).
    void insert(std::size_t i, Item key);
    // Takes item i out of the list.
    Item take(std::size_t i);
    void clear();
    void shrinkToFit();

private:
    void reallocate(std::size_t capacity);

    std::unique_ptr<Item[]> items_;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
};

} // namespace lx::platform
