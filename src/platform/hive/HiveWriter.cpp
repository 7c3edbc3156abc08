/*
 * Serialises a registry sub-tree as hive text into a sink. write emits the header and calls
 * writeKey, which walks the keys depth first with an explicit frame stack. For each key,
 * writeKeyHeader writes the bracketed line and attributes, and writeValue picks the string, dword
 * or hex form of each value. All text passes through room and commit into one buffer, which flush
 * hands to the sink when it is full and again at the end. After a sink failure, failed_ stops the
 * walk.
 */
#include "platform/hive/HiveWriter.h"

#include "platform/hive/HiveEscape.h"
#include "platform/hive/WineNameOrder.h"

#include <algorithm>
#include <cstring>

namespace lx::platform::hive {

namespace {

constexpr std::size_t kChunk = 1 << 20;
// Wine starts a continuation line once a hex line passes this column.
constexpr std::size_t kHexColumns = 76;

// Digits come out lowest first into tmp and are copied back reversed; with pad8, 0x89 gives
// 00000089, and without it 89.
char* putHex32(char* d, std::uint32_t v, bool pad8) {
    char tmp[8];
    int n = 0;
    do {
        tmp[n++] = kHexDigits[v & 15];
        v >>= 4;
    } while (v);
    if (pad8)
        while (n < 8)
            tmp[n++] = '0';
    while (n)
        *d++ = tmp[--n];
    return d;
}

char* putDecimal(char* d, std::uint32_t v) {
    char tmp[10];
    int n = 0;
    do {
        tmp[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    while (n)
        *d++ = tmp[--n];
    return d;
}

// A key gets its own bracketed line when it has saved values, has no saved sub-keys, or has any
// non-default attribute; a bare intermediate key is skipped, since its path appears in its
// sub-keys' lines.
bool needsOwnLine(const RegKey& key, bool hasChildren) {
    return (!key.values().empty() && !key.valuesVolatile) || !hasChildren ||
           !key.className().empty() || key.isLink || key.grantedAccess != KEY_ALL_ACCESS ||
           !key.otherOptions().empty();
}

} // namespace

HiveWriter::HiveWriter(Sink sink)
    : sink_(std::move(sink)), buf_(std::make_unique<char[]>(kChunk)), capacity_(kChunk) {}

// failed_ stays set, so later text is dropped, but size_ is reset either way so writes can go on
// into the buffer.
bool HiveWriter::flush() {
    if (size_ && !failed_)
        failed_ = !sink_(std::string_view(buf_.get(), size_));
    size_ = 0;
    return !failed_;
}

// The flush comes before the buffer is replaced by a larger one, so pending text is not lost when
// a single request exceeds kChunk.
char* HiveWriter::room(std::size_t n) {
    if (size_ + n > capacity_) {
        flush();
        if (n > capacity_) {
            capacity_ = n;
            buf_ = std::make_unique<char[]>(capacity_);
        }
    }
    return buf_.get() + size_;
}

void HiveWriter::append(std::string_view s) {
    char* d = room(s.size());
    std::memcpy(d, s.data(), s.size());
    commit(d + s.size());
}

bool HiveWriter::write(const RegKey& mount, const HiveHeader& header) {
    append("WINE REGISTRY Version 2\n;; All keys relative to ");
    name_.clear();
    appendEscapedName(name_, header.relativeTo, '[', ']');
    append(name_);
    append("\n");
    if (!header.arch.empty()) {
        append("\n#arch=");
        append(header.arch);
        append("\n");
    }
    path_.clear();
    children_.clear();
    writeKey(mount);
    return flush();
}

void HiveWriter::writeKey(const RegKey& mount) {
    // Depth first without recursion: keys may nest deeper than a stack allows.
    struct Frame {
        std::size_t first, end, next; // the key's sub-keys in children_
        std::size_t pathLength;       // of the key's own path in path_
    };
    std::vector<Frame> frames;
    // Returns false for a volatile key or after a failure, which skips the key's whole sub-tree;
    // otherwise it leaves a frame for the key on the stack.
    auto enter = [&](const RegKey& key) {
        if (key.isVolatile || failed_)
            return false;
        // Sub-keys go out in Wine's order, which the tree's own order almost always matches.
        const std::size_t first = children_.size();
        for (const auto& sub : key.subKeys())
            if (!sub->isVolatile)
                children_.push_back(sub.get());
        auto begin = children_.begin() + static_cast<std::ptrdiff_t>(first);
        auto before = [](const RegKey* a, const RegKey* b) {
            return compareWineNames(a->name(), b->name()) < 0;
        };
        if (!std::is_sorted(begin, children_.end(), before))
            std::stable_sort(begin, children_.end(), before);
        // A key with only volatile sub-keys still gets its line, or it would vanish with them.
        if (needsOwnLine(key, children_.size() > first))
            writeKeyHeader(key);
        frames.push_back({first, children_.size(), first, path_.size()});
        return true;
    };
    enter(mount);
    while (!frames.empty() && !failed_) {
        Frame& frame = frames.back();
        // Deeper keys have all been popped by now, so this key's slice is the tail of children_,
        // and cutting it back restores the parent's slice.
        if (frame.next == frame.end) {
            children_.resize(frame.first);
            frames.pop_back();
            if (!frames.empty())
                path_.resize(frames.back().pathLength);
            continue;
        }
        const RegKey* child = children_[frame.next++];
        const std::size_t pathLength = frame.pathLength;
        path_.resize(pathLength);
        // Deeper levels are joined by two backslash characters, giving Software\\Wine for a key
        // Wine below Software.
        if (pathLength)
            path_.append("\\\\");
        appendEscapedName(path_, child->name(), '[', ']');
        if (!enter(*child))
            path_.resize(pathLength);
    }
    children_.clear();
}

void HiveWriter::writeKeyHeader(const RegKey& key) {
    // Apart from the path, the fixed parts take at most 38 bytes: four punctuation characters, ten
    // decimal digits, seven for the time tag, sixteen hex digits and a newline.
    char* d = room(path_.size() + 64);
    *d++ = '\n';
    *d++ = '[';
    std::memcpy(d, path_.data(), path_.size());
    d += path_.size();
    *d++ = ']';
    *d++ = ' ';
    // The bracket line shows seconds since 1970, truncated to 32 bits. The time line keeps every
    // tick, with the high half unpadded and the low half padded, so high 0x1234567 and low 0x89
    // give 123456700000089.
    d = putDecimal(d, static_cast<std::uint32_t>(unixFromFileTime(key.lastWrite)));
    std::memcpy(d, "\n#time=", 7);
    d += 7;
    d = putHex32(d, static_cast<std::uint32_t>(key.lastWrite >> 32), false);
    d = putHex32(d, static_cast<std::uint32_t>(key.lastWrite), true);
    *d++ = '\n';
    commit(d);

    if (!key.className().empty()) {
        name_.assign("#class=\"");
        appendEscapedName(name_, key.className(), '"', '"');
        name_.append("\"\n");
        append(name_);
    }
    if (key.isLink)
        append("#link\n");
    if (key.grantedAccess != KEY_ALL_ACCESS) {
        d = room(32);
        std::memcpy(d, "#access=0x", 10);
        d = putHex32(d + 10, key.grantedAccess, false);
        *d++ = '\n';
        commit(d);
    }
    for (const std::string& option : key.otherOptions()) {
        // Kept as read; a line break inside would split the option, so it cannot stay.
        name_.clear();
        if (option.empty() || option[0] != '#')
            name_.push_back('#');
        for (char c : option)
            name_.push_back(c == '\n' || c == '\r' ? ' ' : c);
        name_.push_back('\n');
        append(name_);
    }
    if (!key.valuesVolatile)
        for (const RegValue& value : key.values())
            writeValue(value);
}

void HiveWriter::writeValue(const RegValue& value) {
    std::size_t column;
    if (value.name().empty()) {
        append("@=");
        column = 2;
    } else {
        name_.assign("\"");
        appendEscapedName(name_, value.name(), '"', '"');
        name_.append("\"=");
        append(name_);
        column = name_.size();
    }

    const std::size_t size = value.dataSize();
    // The data must be whole UTF-16 units ending in a zero unit: the four bytes a,0,0,0 give one
    // unit, while an odd size or a missing terminator falls through to the dword or hex form.
    // String types other than REG_SZ and REG_EXPAND_SZ get str(7).
    if (isStringType(value.type()) && size >= 2 && size % 2 == 0 && value.unit(size / 2 - 1) == 0) {
        // Only properly terminated strings are written as strings.
        if (value.type() != REG_SZ)
            append(value.type() == REG_EXPAND_SZ ? "str(2):\"" : "str(7):\"");
        else
            append("\"");
        writeString(value, size / 2 - 1);
        append("\"\n");
        return;
    }
    const std::string_view data = value.stored();
    // The stored bytes 78 56 34 12, read little-endian, give dword:12345678; a REG_DWORD of any
    // other size is written as hex.
    if (value.type() == REG_DWORD && data.size() == 4) {
        std::uint32_t dw = 0;
        for (int i = 3; i >= 0; --i)
            dw = (dw << 8) | static_cast<unsigned char>(data[static_cast<std::size_t>(i)]);
        char* d = room(16);
        std::memcpy(d, "dword:", 6);
        d = putHex32(d + 6, dw, true);
        *d++ = '\n';
        commit(d);
        return;
    }
    writeHex(value, column);
}

// Batches of 4096 units bound each room request to 4096 times kMaxEscapedUnit bytes.
void HiveWriter::writeString(const RegValue& value, std::size_t units) {
    constexpr std::size_t kBatch = 4096;
    const auto* narrow = reinterpret_cast<const unsigned char*>(value.stored().data());
    for (std::size_t at = 0; at < units; at += kBatch) {
        std::size_t end = std::min(units, at + kBatch);
        char* d = room((end - at) * kMaxEscapedUnit);
        if (value.narrow())
            d = escapeUnits(
                d, at, end, units, [&](std::size_t i) { return unsigned{narrow[i]}; }, '"', '"');
        else
            d = escapeUnits(
                d, at, end, units, [&](std::size_t i) { return value.unit(i); }, '"', '"');
        commit(d);
    }
}

void HiveWriter::writeHex(const RegValue& value, std::size_t column) {
    char* d = room(24);
    if (value.type() == REG_BINARY) {
        std::memcpy(d, "hex:", 4);
        d += 4;
        column += 4;
    } else {
        char* start = d;
        std::memcpy(d, "hex(", 4);
        d = putHex32(d + 4, value.type(), false);
        *d++ = ')';
        *d++ = ':';
        column += static_cast<std::size_t>(d - start);
    }
    commit(d);

    // Not a terminated string: written as the bytes Windows holds.
    const std::string wide = value.narrow() ? value.data() : std::string();
    const std::string_view data = value.narrow() ? std::string_view(wide) : value.stored();
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t n = data.size();
    constexpr std::size_t kBatch = 4096;
    for (std::size_t at = 0; at < n; at += kBatch) {
        std::size_t end = std::min(n, at + kBatch);
        d = room((end - at) * 8);
        for (std::size_t i = at; i < end; ++i) {
            *d++ = kHexDigits[bytes[i] >> 4];
            *d++ = kHexDigits[bytes[i] & 15];
            column += 2;
            // A comma that pushes the column past 76 is followed by a backslash, a newline and two
            // spaces, and counting restarts at 2. For a value named x, the first line starts at
            // column 8 and holds 23 bytes (8 + 23 × 3 = 77); each continuation line holds 25.
            if (i + 1 < n) {
                *d++ = ',';
                if (++column > kHexColumns) {
                    std::memcpy(d, "\\\n  ", 4);
                    d += 4;
                    column = 2;
                }
            }
        }
        commit(d);
    }
    append("\n");
}

} // namespace lx::platform::hive
