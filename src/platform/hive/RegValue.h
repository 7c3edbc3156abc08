#pragma once
// A key's values, packed: a hive holds millions of them, mostly short names and short text, so
// each value is one record in its key's single block rather than two strings of its own.
// String data whose UTF-16 units all fit in a byte (nearly all of it) is held one byte per unit
// and widened only when asked for as Windows' bytes.

#include "platform/win32/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

namespace lx::platform {

// REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ: the types whose data is UTF-16 text.
constexpr bool isStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// One value: a view of a record in its key's list, valid until that list changes.
class RegValue {
public:
    std::string_view name() const { return {name_, nameSize_}; } // UTF-8; empty: the default
    DWORD type() const { return type_; }

    // The data as Windows stores it (string types as UTF-16LE); a copy.
    std::string data() const;
    // Size in bytes of data().
    std::size_t dataSize() const { return narrow_ ? std::size_t{stored_} * 2 : stored_; }
    // True when the data is held one byte per UTF-16 unit (all units below 0x100).
    bool narrow() const { return narrow_; }
    // The data as held: one byte per unit when narrow(), else the bytes of data().
    std::string_view stored() const { return {data_, stored_}; }
    // UTF-16 unit i of the data, i < dataSize() / 2.
    unsigned unit(std::size_t i) const {
        const auto* d = reinterpret_cast<const unsigned char*>(data_);
        return narrow_ ? d[i] : d[2 * i] | static_cast<unsigned>(d[2 * i + 1]) << 8;
    }

private:
    friend class RegValueList;
    explicit RegValue(const unsigned char* record);

    const char* name_;
    const char* data_;
    std::uint32_t nameSize_;
    std::uint32_t stored_;
    DWORD type_;
    bool narrow_;
};

// The values of a key in creation order, in one block: records from the front, a table of
// their offsets from the back. Copies are deep.
class RegValueList {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = RegValue;
        using difference_type = std::ptrdiff_t;
        using reference = RegValue;
        using pointer = void;
        Iterator() = default;
        Iterator(const RegValueList* list, std::size_t i) : list_(list), i_(i) {}
        RegValue operator*() const { return (*list_)[i_]; }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++i_;
            return old;
        }
        bool operator==(const Iterator& o) const { return i_ == o.i_; }

    private:
        const RegValueList* list_ = nullptr;
        std::size_t i_ = 0;
    };

    RegValueList() = default;
    RegValueList(const RegValueList& other);
    RegValueList& operator=(const RegValueList& other);
    RegValueList(RegValueList&&) noexcept = default;
    RegValueList& operator=(RegValueList&&) noexcept = default;

    std::size_t size() const { return block_ ? header(Count) : 0; }
    bool empty() const { return size() == 0; }
    RegValue operator[](std::size_t i) const;
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

    // Index of the value of that name (ASCII case-insensitive) or npos. The search starts after
    // the value found last, as values are mostly looked up in order; readers may share a list.
    std::size_t find(std::string_view name) const;

    // Sets the value of that name: its type and data change in place, keeping its name's
    // spelling and its place; else it is appended. `data` is as Windows stores it.
    void set(std::string_view name, DWORD type, std::string_view data);
    // Appends without looking for the name: the caller knows it is new.
    void append(std::string_view name, DWORD type, std::string_view data);
    // The same with data already as held (see RegValue::stored()); `narrow` only for strings.
    void appendStored(std::string_view name, DWORD type, std::string_view stored, bool narrow);
    // New type and data for value i, which keeps its name and place.
    void replace(std::size_t i, DWORD type, std::string_view data);
    void replaceStored(std::size_t i, DWORD type, std::string_view stored, bool narrow);
    void erase(std::size_t i);
    void clear() { block_.reset(); }
    // Removes every value but keeps the room, for a list filled again and again.
    void truncate();
    // Drops spare room (a loaded hive keeps its blocks exactly sized).
    void shrinkToFit();

    // Bytes the list holds on the heap.
    std::size_t heapBytes() const { return block_ ? header(Capacity) : 0; }

private:
    enum Field { Count, Used, Capacity, Hint };
    static constexpr std::size_t kHeader = 16; // count, bytes of records, capacity, hint

    std::uint32_t header(Field f) const;
    void setHeader(Field f, std::uint32_t v);
    std::uint32_t slot(std::size_t i) const;
    void setSlot(std::size_t i, std::uint32_t offset);
    std::size_t recordSize(std::uint32_t offset) const;
    // Room for `bytes` more of records and `slots` more offsets.
    void reserve(std::size_t bytes, std::size_t slots);
    // Writes a record at the end of the records; returns its offset.
    std::uint32_t put(std::string_view name, DWORD type, std::string_view stored, bool narrow);
    // Takes out the record at `offset`, closing the gap.
    void cut(std::uint32_t offset);

    std::unique_ptr<unsigned char[]> block_;
};

} // namespace lx::platform
