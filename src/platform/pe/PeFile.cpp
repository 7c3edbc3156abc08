/*
 * Parses a PE image's headers far enough to map RVAs to file offsets, then walks its resource
 * directory. open reads the DOS header, NT signature, COFF header, optional header and section
 * table into a PeFile that shares the ByteSource. Every later read goes through offsetOf, which
 * accepts a range only if it lies in one section's file data or within the headers. directory
 * decodes one table of 8-byte entries; resources and find walk type, then name, then language
 * through collect; and data reads the bytes a leaf points to. Nothing changes after open, so each
 * query reads again from the source.
 */
#include "platform/pe/PeFile.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace lx::platform::pe {

namespace {

// Little-endian reads from buffers already filled to the needed length.
std::uint16_t u16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t u32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

constexpr std::uint16_t kMagicPe32 = 0x10B;
constexpr std::uint16_t kMagicPe32Plus = 0x20B;
constexpr std::size_t kCoffHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::uint32_t kHighBit = 0x80000000u;
// A name in the directory is a length and UTF-16 units; 16-bit lengths cap it anyway.
constexpr std::size_t kMaxNameLength = 0xFFFF;

} // namespace

std::optional<PeFile> PeFile::open(std::shared_ptr<const ByteSource> bytes) {
    if (!bytes)
        return std::nullopt;
    unsigned char dos[64];
    // 64 bytes cover the DOS header up to its 32-bit pointer to the NT headers at 0x3C.
    if (!bytes->read(0, sizeof dos, dos) || dos[0] != 'M' || dos[1] != 'Z')
        return std::nullopt;
    const std::uint64_t ntOffset = u32(dos + 0x3C);
    unsigned char nt[4 + kCoffHeaderSize];
    // The signature and the 20-byte COFF header are read together; a pointer past the end of the
    // source fails the read.
    if (!bytes->read(ntOffset, sizeof nt, nt) || std::memcmp(nt, "PE\0\0", 4) != 0)
        return std::nullopt;
    const unsigned char* coff = nt + 4;
    PeFile pe;
    pe.bytes_ = bytes;
    pe.machine_ = u16(coff);
    const std::size_t sectionCount = u16(coff + 2);
    const std::size_t optionalSize = u16(coff + 16);
    // More than kMaxSections sections is refused before the section table is allocated; an
    // optional header under 2 bytes cannot hold the magic.
    if (sectionCount > kMaxSections || optionalSize < 2)
        return std::nullopt;
    const std::uint64_t optionalOffset = ntOffset + sizeof nt;
    std::string optional(optionalSize, '\0');
    if (!bytes->read(optionalOffset, optionalSize, optional.data()))
        return std::nullopt;
    const auto* opt = reinterpret_cast<const unsigned char*>(optional.data());
    const std::uint16_t magic = u16(opt);
    if (magic != kMagicPe32 && magic != kMagicPe32Plus)
        return std::nullopt;
    pe.pe32Plus_ = magic == kMagicPe32Plus;
    // SizeOfHeaders sits at 60 in both forms; the directory count and table move by 16.
    const std::size_t countAt = pe.pe32Plus_ ? 108 : 92;
    const std::size_t tableAt = countAt + 4;
    // Fields are taken only when the optional header is long enough to hold them; otherwise
    // headersSize_ stays 0 and no RVA maps into the headers.
    if (optionalSize >= 64)
        pe.headersSize_ = u32(opt + 60);
    if (optionalSize >= countAt + 4) {
        const std::uint32_t dirCount = u32(opt + countAt);
        // The resource entry is index 2 of the data directory (8 bytes each: RVA, size), used only
        // when the declared count reaches it and the bytes are present. For PE32 the table is at
        // 96 and the entry at 112, so optionalSize must be at least 120; for PE32+ the entry is at
        // 128, needing 136.
        const std::size_t entryAt = tableAt + kResourceDirectoryIndex * 8;
        if (dirCount > kResourceDirectoryIndex && optionalSize >= entryAt + 8) {
            pe.resourceRva_ = u32(opt + entryAt);
            pe.resourceSize_ = u32(opt + entryAt + 4);
        }
    }
    const std::uint64_t sectionsOffset = optionalOffset + optionalSize;
    // sectionCount is at most kMaxSections, so this table is at most 96 * 40 = 3840 bytes.
    std::string table(sectionCount * kSectionHeaderSize, '\0');
    if (!bytes->read(sectionsOffset, table.size(), table.data()))
        return std::nullopt;
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const auto* s =
            reinterpret_cast<const unsigned char*>(table.data()) + i * kSectionHeaderSize;
        // Section header fields: virtual size at 8, virtual address at 12, raw size at 16, raw
        // offset at 20, stored in the struct's own order.
        pe.sections_.push_back(Section{u32(s + 12), u32(s + 8), u32(s + 16), u32(s + 20)});
    }
    // A zero-sized resource directory is treated as none, which is what hasResources tests.
    if (pe.resourceSize_ == 0)
        pe.resourceRva_ = 0;
    return pe;
}

std::optional<std::uint64_t> PeFile::offsetOf(std::uint32_t rva, std::uint32_t length) const {
    // end is 64-bit so rva + length cannot wrap. A section's span is the smaller of its virtual
    // and raw size (raw size alone when the virtual size is 0), so bytes that exist only in memory
    // are refused. Example: a section at RVA 0x2000 with raw offset 0x400 and span 0x1000 maps 16
    // bytes at 0x2010 to file offset 0x410.
    const std::uint64_t end = std::uint64_t{rva} + length;
    for (const Section& s : sections_) {
        const std::uint32_t span = s.virtualSize ? std::min(s.virtualSize, s.rawSize) : s.rawSize;
        if (rva >= s.virtualAddress && end <= std::uint64_t{s.virtualAddress} + span)
            return std::uint64_t{s.rawOffset} + (rva - s.virtualAddress);
    }
    // Outside every section, a range ending within the headers has a file offset equal to its RVA.
    if (end <= headersSize_)
        return rva;
    return std::nullopt;
}

bool PeFile::readRva(std::uint32_t rva, std::size_t length, void* out) const {
    // Capping length first makes the narrowing to 32 bits below lossless.
    if (length > kMaxResourceSize)
        return false;
    const auto offset = offsetOf(rva, static_cast<std::uint32_t>(length));
    return offset && bytes_->read(*offset, length, out);
}

std::optional<std::string> PeFile::bytesAt(std::uint64_t rva, std::size_t length) const {
    // rva may be resourceRva_ plus an offset, so it is checked in 64 bits before narrowing.
    if (length > kMaxResourceSize || rva + length > 0xFFFFFFFFu)
        return std::nullopt;
    const auto offset =
        offsetOf(static_cast<std::uint32_t>(rva), static_cast<std::uint32_t>(length));
    // ByteSource::bytes checks the range before it allocates: a claimed size costs nothing.
    return offset ? bytes_->bytes(*offset, length) : std::nullopt;
}

// A directory string is a 16-bit unit count followed by that many UTF-16LE units, at offset from
// the resource root.
std::optional<ResourceName> PeFile::nameAt(std::uint32_t offset) const {
    const std::uint64_t rva = std::uint64_t{resourceRva_} + offset;
    if (rva > 0xFFFFFFFFu)
        return std::nullopt;
    unsigned char len[2];
    if (!readRva(static_cast<std::uint32_t>(rva), 2, len))
        return std::nullopt;
    const std::size_t count = std::min<std::size_t>(u16(len), kMaxNameLength);
    const auto raw = bytesAt(rva + 2, count * 2);
    if (!raw)
        return std::nullopt;
    ResourceName name;
    name.isId = false;
    name.name.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        name.name[i] =
            static_cast<char16_t>(u16(reinterpret_cast<const unsigned char*>(raw->data()) + i * 2));
    return name;
}

std::vector<PeFile::DirEntry> PeFile::directory(std::uint32_t offset) const {
    std::vector<DirEntry> out;
    const std::uint64_t rva = std::uint64_t{resourceRva_} + offset;
    unsigned char head[16];
    if (rva > 0xFFFFFFFFu || !readRva(static_cast<std::uint32_t>(rva), sizeof head, head))
        return out;
    // The header's last two 16-bit fields count named and id entries; their sum is capped at
    // kMaxDirectoryEntries.
    const std::size_t count =
        std::min<std::size_t>(std::size_t{u16(head + 12)} + u16(head + 14), kMaxDirectoryEntries);
    if (count == 0 || rva + 16 + count * 8 > 0xFFFFFFFFu)
        return out;
    std::string raw(count * 8, '\0');
    if (!readRva(static_cast<std::uint32_t>(rva + 16), raw.size(), raw.data())) {
        // A table cut short by the end of its section: keep the entries that are there.
        std::size_t fit = count;
        // Halving needs at most about a dozen reads for 4096 entries; the kept count is the
        // declared count divided by a power of two.
        while (fit > 0 && !readRva(static_cast<std::uint32_t>(rva + 16), fit * 8, raw.data()))
            fit /= 2;
        raw.resize(fit * 8);
    }
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
    for (std::size_t i = 0; i < raw.size() / 8; ++i, p += 8) {
        const std::uint32_t nameField = u32(p);
        const std::uint32_t dataField = u32(p + 4);
        DirEntry e;
        // A set high bit in the name field marks an offset to a string; an unreadable name drops
        // the entry instead of ending the walk.
        if (nameField & kHighBit) {
            auto name = nameAt(nameField & ~kHighBit);
            if (!name)
                continue;
            e.name = std::move(*name);
        } else {
            e.name = ResourceName::fromId(static_cast<std::uint16_t>(nameField));
        }
        // A set high bit in the data field marks a subdirectory; otherwise the offset points to a
        // 16-byte data entry.
        e.isDirectory = (dataField & kHighBit) != 0;
        e.offset = dataField & ~kHighBit;
        out.push_back(std::move(e));
    }
    return out;
}

void PeFile::collect(const ResourceName& type, const DirEntry& nameEntry, bool firstLanguageOnly,
                     std::vector<ResourceEntry>& out) const {
    if (!nameEntry.isDirectory)
        return;
    // Each leaf at the language level points to a data entry whose first two 32-bit words are the
    // data's RVA (from the image base, not the resource root) and size.
    for (const DirEntry& lang : directory(nameEntry.offset)) {
        if (lang.isDirectory)
            continue; // a fourth level is not a resource
        const std::uint64_t rva = std::uint64_t{resourceRva_} + lang.offset;
        unsigned char data[16];
        if (rva > 0xFFFFFFFFu || !readRva(static_cast<std::uint32_t>(rva), sizeof data, data))
            continue;
        ResourceEntry entry;
        entry.type = type;
        entry.name = nameEntry.name;
        // A language given by name is recorded as 0.
        entry.language = lang.name.isId ? lang.name.id : 0;
        entry.dataRva = u32(data);
        entry.size = u32(data + 4);
        out.push_back(std::move(entry));
        if (firstLanguageOnly)
            return;
    }
}

std::vector<ResourceEntry> PeFile::resources(std::uint16_t type, bool firstLanguageOnly) const {
    std::vector<ResourceEntry> out;
    if (!hasResources())
        return out;
    for (const DirEntry& t : directory(0)) {
        // Only the first type directory with this id is walked. The limit is checked after each
        // name, so the list can pass kMaxResources by the languages of the last name.
        if (!t.name.isId || t.name.id != type || !t.isDirectory)
            continue;
        for (const DirEntry& n : directory(t.offset)) {
            collect(t.name, n, firstLanguageOnly, out);
            if (out.size() >= kMaxResources)
                break;
        }
        break; // the first directory of a type is the one the loader uses
    }
    return out;
}

std::optional<ResourceEntry> PeFile::find(std::uint16_t type, const ResourceName& name) const {
    if (!hasResources())
        return std::nullopt;
    for (const DirEntry& t : directory(0)) {
        if (!t.name.isId || t.name.id != type || !t.isDirectory)
            continue;
        for (const DirEntry& n : directory(t.offset)) {
            // Names compare field by field, so an id never equals a string name; a match with no
            // readable language moves on to later names.
            if (!(n.name == name))
                continue;
            std::vector<ResourceEntry> found;
            collect(t.name, n, true, found);
            if (!found.empty())
                return found.front();
        }
        break;
    }
    return std::nullopt;
}

std::optional<std::string> PeFile::data(const ResourceEntry& entry, std::uint32_t maxSize) const {
    // The size check comes before any read, so a huge declared size allocates nothing.
    if (entry.size > maxSize)
        return std::nullopt;
    return bytesAt(entry.dataRva, entry.size);
}

} // namespace lx::platform::pe
