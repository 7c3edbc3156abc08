/*
 * Turns the icon groups of a PE file into .ico file bytes, and picks or extracts single images
 * from groups and from .ico files. readEntries decodes the directory layout that group resources
 * (14-byte entries) and .ico files (16-byte entries) share. chooseIconImage picks one entry by
 * colour depth and width. icoOf looks each entry's id up in the RT_ICON map from iconImages, reads
 * the image bytes under per-image and total caps, and hands them to icoFile, which writes a new
 * header, entry table and images. No state is kept between calls: each public function rereads the
 * resource directory through PeFile.
 */
#include "platform/pe/IconGroup.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

namespace lx::platform::pe {

namespace {

constexpr std::size_t kDirHeaderSize = 6;
constexpr std::size_t kGroupEntrySize = 14;
constexpr std::size_t kIcoEntrySize = 16;
constexpr std::size_t kChoiceWindow = 16;
// A group of 256 entries is 3590 bytes; a 256x256 true-colour image with its mask 270 KB.
constexpr std::uint32_t kMaxGroupBytes = 64 * 1024;
// Cap on one image read; a larger image is skipped, not truncated.
constexpr std::uint32_t kMaxImageBytes = 4u << 20;
// Cap on the sum of image bytes in one built .ico; an image that would pass it is left out, while
// a smaller later one may still fit.
constexpr std::size_t kMaxIcoBytes = 16u << 20;

// The RT_ICON resources by id (first language), read once per question.
std::map<std::uint16_t, ResourceEntry> iconImages(const PeFile& pe) {
    // Named RT_ICON entries are dropped because group entries refer to images by id only; emplace
    // keeps the first entry when an id repeats.
    std::map<std::uint16_t, ResourceEntry> out;
    for (ResourceEntry& e : pe.resources(kRtIcon, true))
        if (e.name.isId)
            out.emplace(e.name.id, std::move(e));
    return out;
}

std::optional<std::string> groupBytes(const PeFile& pe, const ResourceEntry& group) {
    return pe.data(group, kMaxGroupBytes);
}

// Little-endian read with no bounds check: callers keep at + 1 inside b, which iconCount's fit
// bound ensures for readEntries.
std::uint16_t u16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      (static_cast<unsigned char>(b[at + 1]) << 8));
}

std::uint32_t u32(std::string_view b, std::size_t at) {
    return std::uint32_t{u16(b, at)} | (std::uint32_t{u16(b, at + 2)} << 16);
}

void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// Icon directory header of a group or an .ico file: reserved 0, type 1, count.
std::size_t iconCount(std::string_view data, std::size_t entrySize) {
    // Data shorter than the header, or with reserved not 0 or type not 1 (cursor directories use
    // 2), yields no entries.
    if (data.size() < kDirHeaderSize || u16(data, 0) != 0 || u16(data, 2) != 1)
        return 0;
    // The count is clamped to what the bytes hold and to kMaxIconGroupEntries: a group claiming 20
    // entries in 6 + 3 * 14 = 48 bytes gives fit 3, so only 3 are read and every read below stays
    // inside data.
    const std::size_t fit = (data.size() - kDirHeaderSize) / entrySize;
    return std::min<std::size_t>({u16(data, 4), fit, kMaxIconGroupEntries});
}

// The entries of a group (14 bytes each, ending in the image's id) or an .ico file (16 bytes
// each, ending in the image's offset; `id` gets the entry's index). Both start alike.
std::vector<IconDirEntry> readEntries(std::string_view data, std::size_t entrySize) {
    std::vector<IconDirEntry> out;
    const std::size_t count = iconCount(data, entrySize);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kDirHeaderSize + i * entrySize;
        IconDirEntry e;
        e.width = static_cast<std::uint8_t>(data[at]);
        e.height = static_cast<std::uint8_t>(data[at + 1]);
        e.colorCount = static_cast<std::uint8_t>(data[at + 2]);
        e.planes = u16(data, at + 4);
        e.bitCount = u16(data, at + 6);
        e.bytes = u32(data, at + 8);
        // For .ico entries id holds the index i, not the offset; icoSingleImage reads the offset
        // again from the raw bytes.
        e.id = entrySize == kGroupEntrySize ? u16(data, at + 12) : static_cast<std::uint16_t>(i);
        out.push_back(e);
    }
    return out;
}

// The written size comes from the actual image bytes, not from the entry's bytes field, so a group
// entry that states a wrong size still yields a consistent file.
std::string icoFile(const std::vector<std::pair<IconDirEntry, std::string>>& images) {
    std::string out;
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<std::uint16_t>(images.size()));
    // The first image starts right after the directory: with 2 images it is at 6 + 2 * 16 = 38,
    // and the second at 38 plus the first image's size.
    std::uint32_t offset =
        static_cast<std::uint32_t>(kDirHeaderSize + images.size() * kIcoEntrySize);
    for (const auto& [e, bytes] : images) {
        out += static_cast<char>(e.width);
        out += static_cast<char>(e.height);
        out += static_cast<char>(e.colorCount);
        out += '\0';
        put16(out, e.planes);
        put16(out, e.bitCount);
        put32(out, static_cast<std::uint32_t>(bytes.size()));
        put32(out, offset);
        offset += static_cast<std::uint32_t>(bytes.size());
    }
    for (const auto& image : images)
        out += image.second;
    return out;
}

} // namespace

unsigned IconDirEntry::depth() const {
    // A bit count of 0 falls back to the colour count: 2 colours give 1 bit, 16 give 4, and any
    // other count gives 0, which matches only chooseIconImage's any-depth pass.
    if (bitCount != 0)
        return bitCount;
    switch (colorCount) {
    case 2:
        return 1;
    case 16:
        return 4;
    default:
        return 0;
    }
}

std::vector<IconDirEntry> parseIconGroup(std::string_view data) {
    return readEntries(data, kGroupEntrySize);
}

std::optional<std::size_t> chooseIconImage(const std::vector<IconDirEntry>& entries, int size,
                                           unsigned displayDepth) {
    if (entries.empty())
        return std::nullopt;
    // Passes run in order: displayDepth, then 32, 24, 16 and 8, then 0, which accepts every entry
    // in the window; the first pass with a match wins. Within a pass the smallest width difference
    // wins, and the strict < keeps the earlier entry on a tie. Example: size 32 and 32-bit entries
    // 16, 48 and 256 wide give differences 16, 16 and 224, so the 16-wide entry's index is
    // returned.
    const std::size_t window = std::min(entries.size(), kChoiceWindow);
    const std::array<unsigned, 6> depths{displayDepth, 32, 24, 16, 8, 0};
    for (const unsigned depth : depths) {
        std::optional<std::size_t> best;
        for (std::size_t i = 0; i < window; ++i) {
            if (depth != 0 && entries[i].depth() != depth)
                continue;
            if (!best || std::abs(entries[i].pixelWidth() - size) <
                             std::abs(entries[*best].pixelWidth() - size))
                best = i;
        }
        if (best)
            return best;
    }
    return 0;
}

std::vector<ResourceEntry> iconGroups(const PeFile& pe) {
    return pe.resources(kRtGroupIcon, true);
}

bool holdsIcon(const PeFile& pe) {
    // A group counts only when one of its entries names an RT_ICON id that exists; group bytes
    // that are unreadable or over kMaxGroupBytes are skipped.
    const auto groups = iconGroups(pe);
    if (groups.empty())
        return false;
    const auto images = iconImages(pe);
    for (const ResourceEntry& group : groups) {
        const auto data = groupBytes(pe, group);
        if (!data)
            continue;
        for (const IconDirEntry& e : parseIconGroup(*data))
            if (images.count(e.id))
                return true;
    }
    return false;
}

namespace {

std::optional<std::string> icoOf(const PeFile& pe,
                                 const std::map<std::uint16_t, ResourceEntry>& images,
                                 const std::vector<IconDirEntry>& entries) {
    std::vector<std::pair<IconDirEntry, std::string>> found;
    std::size_t total = 0;
    // Entries with no RT_ICON of their id, or whose bytes are unreadable, empty, over
    // kMaxImageBytes or past the running total cap, are dropped; the rest keep group order.
    for (const IconDirEntry& e : entries) {
        const auto image = images.find(e.id);
        if (image == images.end())
            continue;
        auto bytes = pe.data(image->second, kMaxImageBytes);
        if (!bytes || bytes->empty() || total + bytes->size() > kMaxIcoBytes)
            continue;
        total += bytes->size();
        found.emplace_back(e, std::move(*bytes));
    }
    if (found.empty())
        return std::nullopt;
    return icoFile(found);
}

} // namespace

std::optional<std::string> icoFromGroup(const PeFile& pe,
                                        const std::vector<IconDirEntry>& entries) {
    return icoOf(pe, iconImages(pe), entries);
}

std::optional<std::string> icoForSize(const PeFile& pe, std::size_t groupIndex, int size,
                                      unsigned displayDepth) {
    const auto groups = iconGroups(pe);
    if (groupIndex >= groups.size())
        return std::nullopt;
    const auto data = groupBytes(pe, groups[groupIndex]);
    if (!data)
        return std::nullopt;
    const auto entries = parseIconGroup(*data);
    const auto chosen = chooseIconImage(entries, size, displayDepth);
    if (!chosen)
        return std::nullopt;
    // The image map is built once and serves both the chosen entry and the fallback loop.
    const auto images = iconImages(pe);
    if (auto one = icoOf(pe, images, {entries[*chosen]}))
        return one;
    // The chosen image is not there: the first that is.
    for (const IconDirEntry& e : entries)
        if (auto one = icoOf(pe, images, {e}))
            return one;
    return std::nullopt;
}

std::vector<IconDirEntry> parseIcoFile(std::string_view data) {
    return readEntries(data, kIcoEntrySize);
}

std::optional<std::string> icoSingleImage(std::string_view data, std::size_t index) {
    const auto entries = parseIcoFile(data);
    if (index >= entries.size())
        return std::nullopt;
    // The offset is read from the raw entry because readEntries keeps only the index. The check
    // never forms offset + size, which could wrap: with 100 bytes of data, offset 90 and size 20
    // fail because 20 > 100 - 90.
    const std::size_t at = kDirHeaderSize + index * kIcoEntrySize;
    const std::uint32_t size = u32(data, at + 8);
    const std::uint32_t offset = u32(data, at + 12);
    if (offset > data.size() || size > data.size() - offset || size == 0)
        return std::nullopt;
    return icoFile({{entries[index], std::string(data.substr(offset, size))}});
}

} // namespace lx::platform::pe
