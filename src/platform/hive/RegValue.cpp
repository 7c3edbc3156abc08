/*
 * Packs a key's values into one heap block. The block holds a header, then records appended in
 * order, and at its far end an array of 4-byte record offsets that grows downward, with slot i
 * sitting 4 × (i + 1) bytes before the capacity. RegValue decodes one record in place, so it is
 * valid until the block changes. String data whose UTF-16LE units are all below 0x100 is stored
 * one byte per unit with the narrow bit set, and RegValue::data widens it again. Writes go through
 * reserve, then put, then a slot update; cut and erase close the gaps.
 */
#include "platform/hive/RegValue.h"

#include "platform/text/Encoding.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace lx::platform {

namespace {

// A record: one byte of flags and type (types from 0x7f on follow in four bytes), the name's
// and the data's lengths as 7-bit groups, the name, the data.
constexpr unsigned kNarrowBit = 0x80;
// Also serves as the mask for the type bits of the flags byte.
constexpr unsigned kTypeEscape = 0x7f;

std::uint32_t load32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store32(unsigned char* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}

// Seven bits fit per byte: 127 takes one byte, 300 takes two.
std::size_t varintSize(std::size_t v) {
    std::size_t n = 1;
    for (; v >= 0x80; v >>= 7)
        ++n;
    return n;
}

// The low seven bits come first, and a set high bit marks that more bytes follow; 300 becomes 0xAC
// 0x02.
unsigned char* putVarint(unsigned char* d, std::size_t v) {
    for (; v >= 0x80; v >>= 7)
        *d++ = static_cast<unsigned char>(v | 0x80);
    *d++ = static_cast<unsigned char>(v);
    return d;
}

const unsigned char* getVarint(const unsigned char* p, std::uint32_t& v) {
    v = *p & 0x7f;
    for (unsigned shift = 7; *p++ & 0x80; shift += 7)
        v |= static_cast<std::uint32_t>(*p & 0x7f) << shift;
    return p;
}

// For example, name ab, type 1 and 3 stored bytes take 1 + 1 + 1 + 2 + 3 = 8 bytes.
std::size_t encodedSize(std::size_t name, DWORD type, std::size_t stored) {
    return 1 + (type >= kTypeEscape ? 4 : 0) + varintSize(name) + varintSize(stored) + name +
           stored;
}

// True when UTF-16LE data has no unit of 0x100 or more, so it can be held a byte per unit.
bool narrowable(std::string_view data) {
    if (data.size() % 2)
        return false;
    std::size_t i = 0;
    // On little-endian hosts, eight bytes are checked at a time, with the mask covering the odd
    // (high) bytes; the loop below then checks the odd bytes of the tail, or of all the data on
    // other hosts.
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kHighBytes = 0xff00ff00ff00ff00ULL;
        for (; i + 8 <= data.size(); i += 8) {
            std::uint64_t v;
            std::memcpy(&v, data.data() + i, 8);
            if (v & kHighBytes)
                return false;
        }
    }
    for (i += 1; i < data.size(); i += 2)
        if (data[i])
            return false;
    return true;
}

std::string narrowed(std::string_view data) {
    std::string out(data.size() / 2, '\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = data[2 * i];
    return out;
}

} // namespace

RegValue::RegValue(const unsigned char* r) {
    const unsigned flags = *r++;
    narrow_ = (flags & kNarrowBit) != 0;
    type_ = flags & kTypeEscape;
    if (type_ == kTypeEscape) {
        type_ = load32(r);
        r += 4;
    }
    r = getVarint(r, nameSize_);
    r = getVarint(r, stored_);
    name_ = reinterpret_cast<const char*>(r);
    data_ = name_ + nameSize_;
}

std::string RegValue::data() const {
    if (!narrow_)
        return std::string(data_, stored_);
    // Each stored byte becomes the low byte of a unit; the zero-filled string supplies the high
    // bytes.
    std::string out(dataSize(), '\0');
    for (std::size_t i = 0; i < stored_; ++i)
        out[2 * i] = data_[i];
    return out;
}

RegValueList::RegValueList(const RegValueList& other) {
    *this = other;
}

RegValueList& RegValueList::operator=(const RegValueList& other) {
    if (this == &other)
        return *this;
    if (other.empty()) {
        block_.reset();
        return *this;
    }
    // The copy is tight, holding exactly the header, the used bytes and four bytes per value;
    // records go to the front and slots to the end. Capacity is then rewritten, since the copied
    // header held other's.
    const std::size_t count = other.size(), used = other.header(Used);
    const std::size_t cap = kHeader + used + 4 * count;
    auto fresh = std::make_unique_for_overwrite<unsigned char[]>(cap);
    std::memcpy(fresh.get(), other.block_.get(), kHeader + used);
    std::memcpy(fresh.get() + cap - 4 * count,
                other.block_.get() + other.header(Capacity) - 4 * count, 4 * count);
    block_ = std::move(fresh);
    setHeader(Capacity, static_cast<std::uint32_t>(cap));
    return *this;
}

std::uint32_t RegValueList::header(Field f) const {
    return load32(block_.get() + 4 * f);
}

void RegValueList::setHeader(Field f, std::uint32_t v) {
    store32(block_.get() + 4 * f, v);
}

std::uint32_t RegValueList::slot(std::size_t i) const {
    return load32(block_.get() + header(Capacity) - 4 * (i + 1));
}

void RegValueList::setSlot(std::size_t i, std::uint32_t offset) {
    store32(block_.get() + header(Capacity) - 4 * (i + 1), offset);
}

RegValue RegValueList::operator[](std::size_t i) const {
    return RegValue(block_.get() + slot(i));
}

std::size_t RegValueList::recordSize(std::uint32_t offset) const {
    RegValue v(block_.get() + offset);
    return encodedSize(v.nameSize_, v.type_, v.stored_);
}

std::size_t RegValueList::find(std::string_view name) const {
    const std::size_t n = size();
    if (n == 0)
        return npos;
    // Names are distinct ignoring case, so starting anywhere finds the same value.
    std::atomic_ref<std::uint32_t> hint(*reinterpret_cast<std::uint32_t*>(block_.get() + 4 * Hint));
    // The hint is the index after the last match, so looking names up in stored order hits on the
    // first compare. It is accessed through a relaxed atomic_ref because this const lookup writes
    // it.
    std::size_t start = hint.load(std::memory_order_relaxed);
    if (start >= n)
        start = 0;
    for (std::size_t k = 0, i = start; k < n; ++k, i = i + 1 == n ? 0 : i + 1) {
        RegValue v = (*this)[i];
        // Byte lengths are compared first, so names of different byte length never match.
        if (v.nameSize_ == name.size() && text::equalsNoCase(v.name(), name)) {
            hint.store(static_cast<std::uint32_t>(i + 1), std::memory_order_relaxed);
            return i;
        }
    }
    return npos;
}

void RegValueList::reserve(std::size_t bytes, std::size_t slots) {
    const std::size_t count = size(), used = block_ ? header(Used) : 0, cap = heapBytes();
    const std::size_t need = kHeader + used + bytes + 4 * (count + slots);
    if (need <= cap)
        return;
    // Growing by at least half keeps appends amortised; offsets are 32-bit, so a block beyond that
    // range throws instead.
    const std::size_t grown = std::max(need, cap + cap / 2);
    if (grown > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("registry key values too large");
    auto fresh = std::make_unique_for_overwrite<unsigned char[]>(grown);
    if (block_) {
        std::memcpy(fresh.get(), block_.get(), kHeader + used);
        std::memcpy(fresh.get() + grown - 4 * count, block_.get() + cap - 4 * count, 4 * count);
    } else {
        // A new block starts with no values; Capacity is set below for both paths.
        store32(fresh.get() + 4 * Count, 0);
        store32(fresh.get() + 4 * Used, 0);
        store32(fresh.get() + 4 * Hint, 0);
    }
    block_ = std::move(fresh);
    setHeader(Capacity, static_cast<std::uint32_t>(grown));
}

// Writes one record after the used bytes and returns its offset; put never grows the block, so the
// caller must have reserved room.
std::uint32_t RegValueList::put(std::string_view name, DWORD type, std::string_view stored,
                                bool narrow) {
    const std::uint32_t used = header(Used);
    const auto offset = static_cast<std::uint32_t>(kHeader + used);
    unsigned char* d = block_.get() + offset;
    if (type >= kTypeEscape) {
        *d++ = static_cast<unsigned char>(kTypeEscape | (narrow ? kNarrowBit : 0));
        store32(d, type);
        d += 4;
    } else {
        *d++ = static_cast<unsigned char>(type | (narrow ? kNarrowBit : 0));
    }
    d = putVarint(d, name.size());
    d = putVarint(d, stored.size());
    if (!name.empty())
        std::memcpy(d, name.data(), name.size());
    d += name.size();
    if (!stored.empty())
        std::memcpy(d, stored.data(), stored.size());
    d += stored.size();
    setHeader(Used, static_cast<std::uint32_t>(d - block_.get() - kHeader));
    return offset;
}

// Later records move down by the cut size and their slots follow. The slot equal to offset itself
// is left for the caller to overwrite or remove.
void RegValueList::cut(std::uint32_t offset) {
    const std::size_t bytes = recordSize(offset);
    const std::size_t end = kHeader + header(Used);
    std::memmove(block_.get() + offset, block_.get() + offset + bytes, end - offset - bytes);
    setHeader(Used, static_cast<std::uint32_t>(end - kHeader - bytes));
    for (std::size_t j = 0, n = size(); j < n; ++j)
        if (std::uint32_t s = slot(j); s > offset)
            setSlot(j, static_cast<std::uint32_t>(s - bytes));
}

void RegValueList::set(std::string_view name, DWORD type, std::string_view data) {
    if (std::size_t i = find(name); i != npos)
        replace(i, type, data);
    else
        append(name, type, data);
}

void RegValueList::append(std::string_view name, DWORD type, std::string_view data) {
    if (isStringType(type) && narrowable(data))
        appendStored(name, type, narrowed(data), true);
    else
        appendStored(name, type, data, false);
}

void RegValueList::appendStored(std::string_view name, DWORD type, std::string_view stored,
                                bool narrow) {
    auto inside = [this](std::string_view s) {
        const auto* p = reinterpret_cast<const unsigned char*>(s.data());
        return block_ && p >= block_.get() && p < block_.get() + header(Capacity);
    };
    if (inside(name) || inside(stored)) {
        // Parts of this very list: copied before the block may move.
        appendStored(std::string(name), type, std::string(stored), narrow);
        return;
    }
    reserve(encodedSize(name.size(), type, stored.size()), 1);
    const std::size_t count = size();
    setSlot(count, put(name, type, stored, narrow));
    setHeader(Count, static_cast<std::uint32_t>(count + 1));
}

void RegValueList::replace(std::size_t i, DWORD type, std::string_view data) {
    if (isStringType(type) && narrowable(data))
        replaceStored(i, type, narrowed(data), true);
    else
        replaceStored(i, type, data, false);
}

// The new record goes to the end of the data but keeps slot i, so the value's place in creation
// order does not change.
void RegValueList::replaceStored(std::size_t i, DWORD type, std::string_view stored, bool narrow) {
    // Copies: the name is in the record that goes, and the data may be in this list too.
    const std::string name((*this)[i].name());
    const std::string data(stored);
    cut(slot(i));
    reserve(encodedSize(name.size(), type, data.size()), 0);
    setSlot(i, put(name, type, data, narrow));
}

void RegValueList::erase(std::size_t i) {
    const std::size_t count = size();
    // Erasing the last value frees the whole block.
    if (count == 1) {
        block_.reset();
        return;
    }
    cut(slot(i));
    // Offsets after i move one place towards the back.
    unsigned char* last = block_.get() + header(Capacity) - 4 * count;
    // Slots are stored in reverse, so moving the lower-addressed slots up by four closes the gap:
    // with three values, erasing 0 moves old slots 1 and 2 to indices 0 and 1.
    std::memmove(last + 4, last, 4 * (count - 1 - i));
    setHeader(Count, static_cast<std::uint32_t>(count - 1));
}

// Keeps the block and its capacity for refilling; only the counts are reset.
void RegValueList::truncate() {
    if (block_) {
        setHeader(Count, 0);
        setHeader(Used, 0);
    }
}

// Copy assignment builds a block of exactly the used size, dropping spare room.
void RegValueList::shrinkToFit() {
    if (empty())
        block_.reset();
    else if (heapBytes() != kHeader + header(Used) + 4 * size())
        *this = RegValueList(*this);
}

} // namespace lx::platform
