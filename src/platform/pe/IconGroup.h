#pragma once
// Icon groups of a PE file (RT_GROUP_ICON: a header and one 14-byte entry per image, each naming
// an RT_ICON resource by id) and the .ico file bytes made from them, which any icon loader reads.

#include "platform/pe/PeFile.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::platform::pe {

// A group holds at most this many entries we look at; real groups hold a dozen.
inline constexpr std::size_t kMaxIconGroupEntries = 256;

struct IconDirEntry {
    std::uint8_t width = 0; // 0 stands for 256
    std::uint8_t height = 0;
    std::uint8_t colorCount = 0;
    std::uint16_t planes = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t bytes = 0;
    std::uint16_t id = 0; // the RT_ICON resource

    int pixelWidth() const { return width == 0 ? 256 : width; }
    int pixelHeight() const { return height == 0 ? 256 : height; }
    // Bits per pixel: the entry's bit count, else what its colour count implies (0: unknown).
    unsigned depth() const;
};

// The entries of a group resource; empty when the bytes are not a group of icons.
std::vector<IconDirEntry> parseIconGroup(std::string_view data);

// The image to show at `size` pixels: among the first 16 entries, those of the display's depth,
// else of 32, 24, 16 or 8 bits, else of any depth; of those the one `size` wide, else the one
// closest to it. The first entry when none qualifies; nothing for an empty group.
std::optional<std::size_t> chooseIconImage(const std::vector<IconDirEntry>& entries, int size,
                                           unsigned displayDepth = 32);

// The file's icon groups in directory order (first language of each).
std::vector<ResourceEntry> iconGroups(const PeFile& pe);
// Whether the file holds at least one icon group with an image that is there.
bool holdsIcon(const PeFile& pe);

// An .ico file holding the group's images that the file has (in group order); nothing when it
// has none of them.
std::optional<std::string> icoFromGroup(const PeFile& pe, const std::vector<IconDirEntry>& entries);
// An .ico file holding the one image of group `groupIndex` (directory order) chosen for `size`.
std::optional<std::string> icoForSize(const PeFile& pe, std::size_t groupIndex, int size,
                                      unsigned displayDepth = 32);

// The entries of an .ico file (ICONDIR and 16-byte entries); `id` holds the entry's index.
std::vector<IconDirEntry> parseIcoFile(std::string_view data);
// An .ico file with only the image of `index` from the .ico file `data`.
std::optional<std::string> icoSingleImage(std::string_view data, std::size_t index);

} // namespace lx::platform::pe
