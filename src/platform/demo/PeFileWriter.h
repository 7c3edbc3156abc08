#pragma once
// Small but real PE images for the demo machine and the tests: an i386 (PE32) or AMD64 (PE32+)
// EXE or DLL with DOS and NT headers, a code section whose entry point returns at once, and a
// resource section holding a version block (fixed information, the string tables, the
// translation list) and an icon group of generated 16x16 and 32x32 pictures.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace lx::platform::demo {

struct PeStringTable {
    std::uint16_t language = 0x0409;
    std::uint16_t codePage = 1200;
    // Name and value, UTF-8, in the order written ("CompanyName", "FileVersion", ...).
    std::vector<std::pair<std::string, std::string>> strings;
};

struct PeFileOptions {
    enum class Machine { I386, Amd64 };
    Machine machine = Machine::Amd64;
    bool dll = true;
    bool withVersion = true;
    bool withIcons = true;
    // Fixed information: file and product version as four 16-bit parts each.
    std::uint16_t fileVersion[4] = {1, 0, 0, 0};
    std::uint16_t productVersion[4] = {1, 0, 0, 0};
    // One table per translation; the translation list names them in this order.
    std::vector<PeStringTable> tables{PeStringTable{}};
    // The pictures' main colour (0xRRGGBB).
    std::uint32_t iconColor = 0x2F6FB5;
    // Icon sizes in the group, in group order.
    std::vector<int> iconSizes{16, 32};
};

// The whole file.
std::string peFileBytes(const PeFileOptions& options);

// The parts on their own, for tests of the readers.
std::string versionBlockBytes(const PeFileOptions& options);
// A 32-bit DIB icon image (header, colour rows bottom-up, mask) of `size` pixels.
std::string iconImageBytes(int size, std::uint32_t color);

} // namespace lx::platform::demo
