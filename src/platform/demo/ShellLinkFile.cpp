#include "platform/demo/ShellLinkFile.h"

namespace lx::platform::demo {

namespace {

void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put64(std::string& out, std::uint64_t v) {
    put32(out, static_cast<std::uint32_t>(v));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}

void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

constexpr std::uint32_t kHeaderSize = 0x4c;
constexpr std::uint32_t kHasLinkInfo = 0x2;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr std::uint32_t kLinkInfoHeaderSize = 0x1c;
constexpr std::uint32_t kVolumeIdHeaderSize = 0x10;
constexpr std::uint32_t kDriveFixed = 3;
constexpr std::uint32_t kArchive = 0x20;
constexpr std::uint32_t kShowNormal = 1;

} // namespace

std::string shellLinkBytes(std::string_view targetAnsi, std::uint32_t targetSize,
                           std::uint64_t fileTime) {
    std::string out;
    put32(out, kHeaderSize);
    // The shell link class identifier 00021401-0000-0000-C000-000000000046.
    const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                     0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    out.append(reinterpret_cast<const char*>(clsid), sizeof clsid);
    put32(out, kHasLinkInfo);
    put32(out, kArchive);
    put64(out, fileTime); // creation
    put64(out, fileTime); // access
    put64(out, fileTime); // write
    put32(out, targetSize);
    put32(out, 0); // icon index
    put32(out, kShowNormal);
    put16(out, 0); // hot key
    put16(out, 0);
    put32(out, 0);
    put32(out, 0);

    // LinkInfo: header, VolumeID (fixed drive, empty label), local base path, empty suffix.
    const std::uint32_t volumeIdSize = kVolumeIdHeaderSize + 1;
    const std::uint32_t basePathOffset = kLinkInfoHeaderSize + volumeIdSize;
    const std::uint32_t suffixOffset =
        basePathOffset + static_cast<std::uint32_t>(targetAnsi.size()) + 1;
    const std::uint32_t linkInfoSize = suffixOffset + 1;
    put32(out, linkInfoSize);
    put32(out, kLinkInfoHeaderSize);
    put32(out, kVolumeIdAndLocalBasePath);
    put32(out, kLinkInfoHeaderSize); // VolumeID offset
    put32(out, basePathOffset);
    put32(out, 0); // no network share
    put32(out, suffixOffset);
    put32(out, volumeIdSize);
    put32(out, kDriveFixed);
    put32(out, 0x4c580001); // volume serial number
    put32(out, kVolumeIdHeaderSize);
    out.push_back('\0'); // label
    out.append(targetAnsi);
    out.push_back('\0');
    out.push_back('\0'); // common path suffix

    put32(out, 0); // terminal block: no extra data
    return out;
}

} // namespace lx::platform::demo
