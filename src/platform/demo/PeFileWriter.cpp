#include "platform/demo/PeFileWriter.h"

#include "platform/text/Encoding.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace lx::platform::demo {

namespace {

constexpr std::uint32_t kFileAlignment = 0x200;
constexpr std::uint32_t kSectionAlignment = 0x1000;
constexpr std::uint32_t kHeadersSize = 0x400;
constexpr std::uint32_t kNtOffset = 0x80;
constexpr std::uint32_t kCodeRva = 0x1000;
constexpr std::uint16_t kRtIcon = 3;
constexpr std::uint16_t kRtGroupIcon = 14;
constexpr std::uint16_t kRtVersion = 16;

void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void put64(std::string& out, std::uint64_t v) {
    put32(out, static_cast<std::uint32_t>(v));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}

void set32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

void padTo(std::string& out, std::size_t alignment) {
    while (out.size() % alignment != 0)
        out += '\0';
}

std::uint32_t alignUp(std::uint32_t v, std::uint32_t a) {
    return (v + a - 1) / a * a;
}

std::string utf16Bytes(std::u16string_view text) {
    std::string out;
    for (char16_t c : text)
        put16(out, c);
    return out;
}

// One node of a version block: header, key, value, children, each part aligned to 4.
std::string versionNode(std::u16string_view key, const std::string& value,
                        std::uint16_t valueLength, bool text,
                        const std::vector<std::string>& children) {
    std::string out(6, '\0');
    out += utf16Bytes(key);
    put16(out, 0);
    padTo(out, 4);
    out += value;
    for (const std::string& child : children) {
        padTo(out, 4);
        out += child;
    }
    out[0] = static_cast<char>(out.size() & 0xFF);
    out[1] = static_cast<char>(out.size() >> 8);
    out[2] = static_cast<char>(valueLength & 0xFF);
    out[3] = static_cast<char>(valueLength >> 8);
    out[4] = text ? 1 : 0;
    return out;
}

std::u16string hexTranslation(const PeStringTable& t) {
    static const char* digits = "0123456789abcdef";
    std::u16string out;
    for (std::uint32_t v : {std::uint32_t{t.language}, std::uint32_t{t.codePage}})
        for (int shift = 12; shift >= 0; shift -= 4)
            out += static_cast<char16_t>(digits[(v >> shift) & 0xF]);
    return out;
}

struct Resource {
    std::uint16_t type;
    std::uint16_t id;
    std::uint16_t language;
    std::string data;
};

// The .rsrc section's bytes for resources placed at `sectionRva`: the three directory levels,
// then the data entries, then the data.
std::string resourceSection(std::vector<Resource> resources, std::uint32_t sectionRva) {
    std::sort(resources.begin(), resources.end(), [](const Resource& a, const Resource& b) {
        return std::tie(a.type, a.id, a.language) < std::tie(b.type, b.id, b.language);
    });
    std::map<std::uint16_t, std::map<std::uint16_t, std::vector<std::size_t>>> tree;
    for (std::size_t i = 0; i < resources.size(); ++i)
        tree[resources[i].type][resources[i].id].push_back(i);

    std::uint32_t size = 16 + 8 * static_cast<std::uint32_t>(tree.size());
    std::map<std::uint16_t, std::uint32_t> typeDir;
    std::map<std::pair<std::uint16_t, std::uint16_t>, std::uint32_t> nameDir;
    for (const auto& [type, names] : tree) {
        typeDir[type] = size;
        size += 16 + 8 * static_cast<std::uint32_t>(names.size());
    }
    for (const auto& [type, names] : tree)
        for (const auto& [id, langs] : names) {
            nameDir[{type, id}] = size;
            size += 16 + 8 * static_cast<std::uint32_t>(langs.size());
        }
    const std::uint32_t entriesAt = size;
    size += 16 * static_cast<std::uint32_t>(resources.size());
    std::vector<std::uint32_t> dataAt;
    for (const Resource& r : resources) {
        size = alignUp(size, 8);
        dataAt.push_back(size);
        size += static_cast<std::uint32_t>(r.data.size());
    }

    std::string out;
    auto directoryHeader = [&](std::size_t idEntries) {
        put32(out, 0);
        put32(out, 0);
        put16(out, 4);
        put16(out, 0);
        put16(out, 0);
        put16(out, static_cast<std::uint32_t>(idEntries));
    };
    directoryHeader(tree.size());
    for (const auto& [type, names] : tree) {
        put32(out, type);
        put32(out, 0x80000000u | typeDir[type]);
    }
    for (const auto& [type, names] : tree) {
        directoryHeader(names.size());
        for (const auto& [id, langs] : names) {
            put32(out, id);
            put32(out, 0x80000000u | nameDir[{type, id}]);
        }
    }
    for (const auto& [type, names] : tree)
        for (const auto& [id, langs] : names) {
            directoryHeader(langs.size());
            for (std::size_t index : langs) {
                put32(out, resources[index].language);
                put32(out, entriesAt + 16 * static_cast<std::uint32_t>(index));
            }
        }
    for (std::size_t i = 0; i < resources.size(); ++i) {
        put32(out, sectionRva + dataAt[i]);
        put32(out, static_cast<std::uint32_t>(resources[i].data.size()));
        put32(out, 0);
        put32(out, 0);
    }
    for (std::size_t i = 0; i < resources.size(); ++i) {
        out.resize(dataAt[i], '\0');
        out += resources[i].data;
    }
    return out;
}

std::string fixedInfo(const PeFileOptions& o) {
    std::string out;
    put32(out, 0xFEEF04BD);
    put32(out, 0x00010000);
    put32(out, (std::uint32_t{o.fileVersion[0]} << 16) | o.fileVersion[1]);
    put32(out, (std::uint32_t{o.fileVersion[2]} << 16) | o.fileVersion[3]);
    put32(out, (std::uint32_t{o.productVersion[0]} << 16) | o.productVersion[1]);
    put32(out, (std::uint32_t{o.productVersion[2]} << 16) | o.productVersion[3]);
    put32(out, 0x3F);
    put32(out, 0);
    put32(out, 0x00040004); // VOS_NT_WINDOWS32
    put32(out, o.dll ? 2 : 1);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    return out;
}

std::string codeSection(const PeFileOptions& o) {
    // mov eax, 1; then ret (or "ret 12" for a 32-bit DllMain, which is stdcall).
    std::string code = "\xB8\x01\x00\x00\x00";
    code.resize(5);
    if (o.dll && o.machine == PeFileOptions::Machine::I386)
        code += std::string("\xC2\x0C\x00", 3);
    else
        code += '\xC3';
    return code;
}

} // namespace

std::string versionBlockBytes(const PeFileOptions& o) {
    std::vector<std::string> tables;
    std::string translations;
    for (const PeStringTable& t : o.tables) {
        std::vector<std::string> strings;
        for (const auto& [name, value] : t.strings) {
            const std::u16string text = text::utf8ToUtf16(value);
            strings.push_back(versionNode(text::utf8ToUtf16(name),
                                          utf16Bytes(text) + std::string(2, '\0'),
                                          static_cast<std::uint16_t>(text.size() + 1), true, {}));
        }
        tables.push_back(versionNode(hexTranslation(t), {}, 0, true, strings));
        put16(translations, t.language);
        put16(translations, t.codePage);
    }
    std::vector<std::string> children;
    if (!tables.empty())
        children.push_back(versionNode(u"StringFileInfo", {}, 0, true, tables));
    children.push_back(
        versionNode(u"VarFileInfo", {}, 0, true,
                    {versionNode(u"Translation", translations,
                                 static_cast<std::uint16_t>(translations.size()), false, {})}));
    return versionNode(u"VS_VERSION_INFO", fixedInfo(o), 52, false, children);
}

std::string iconImageBytes(int size, std::uint32_t color) {
    std::string out;
    const int maskStride = ((size + 31) / 32) * 4;
    put32(out, 40);
    put32(out, static_cast<std::uint32_t>(size));
    put32(out, static_cast<std::uint32_t>(size * 2));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(size * size * 4 + maskStride * size));
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    const int r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    const double centre = (size - 1) / 2.0;
    const double radius = size / 2.0 - 0.5;
    // A disc of the colour with a white band across it; transparent outside. Rows bottom-up.
    for (int y = size - 1; y >= 0; --y)
        for (int x = 0; x < size; ++x) {
            const double dx = x - centre, dy = y - centre;
            const bool inside = dx * dx + dy * dy <= radius * radius;
            const bool band = inside && std::abs(dy) <= size / 10.0 + 0.5;
            out += static_cast<char>(band ? 255 : (inside ? b : 0));
            out += static_cast<char>(band ? 255 : (inside ? g : 0));
            out += static_cast<char>(band ? 255 : (inside ? r : 0));
            out += static_cast<char>(inside ? 255 : 0);
        }
    for (int y = size - 1; y >= 0; --y) {
        std::string row(maskStride, '\0');
        for (int x = 0; x < size; ++x) {
            const double dx = x - centre, dy = y - centre;
            if (dx * dx + dy * dy > radius * radius)
                row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
        }
        out += row;
    }
    return out;
}

std::string peFileBytes(const PeFileOptions& o) {
    const bool wide = o.machine == PeFileOptions::Machine::Amd64;
    const std::uint32_t resourceRva = kCodeRva + kSectionAlignment;

    std::vector<Resource> resources;
    if (o.withVersion)
        resources.push_back({kRtVersion, 1,
                             o.tables.empty() ? std::uint16_t{0x0409} : o.tables.front().language,
                             versionBlockBytes(o)});
    if (o.withIcons && !o.iconSizes.empty()) {
        std::string group;
        put16(group, 0);
        put16(group, 1);
        put16(group, static_cast<std::uint32_t>(o.iconSizes.size()));
        std::uint16_t id = 1;
        for (int size : o.iconSizes) {
            std::string image = iconImageBytes(size, o.iconColor);
            group += static_cast<char>(size >= 256 ? 0 : size);
            group += static_cast<char>(size >= 256 ? 0 : size);
            group += '\0';
            group += '\0';
            put16(group, 1);
            put16(group, 32);
            put32(group, static_cast<std::uint32_t>(image.size()));
            put16(group, id);
            resources.push_back({kRtIcon, id, 0x0409, std::move(image)});
            ++id;
        }
        resources.push_back({kRtGroupIcon, 1, 0x0409, std::move(group)});
    }
    const std::string code = codeSection(o);
    const std::string rsrc =
        resources.empty() ? std::string() : resourceSection(resources, resourceRva);
    const std::uint16_t sectionCount = rsrc.empty() ? 1 : 2;
    const std::uint32_t codeRaw = alignUp(static_cast<std::uint32_t>(code.size()), kFileAlignment);
    const std::uint32_t rsrcRaw = alignUp(static_cast<std::uint32_t>(rsrc.size()), kFileAlignment);
    const std::uint32_t imageSize =
        rsrc.empty()
            ? resourceRva
            : resourceRva + alignUp(static_cast<std::uint32_t>(rsrc.size()), kSectionAlignment);

    std::string out(kNtOffset, '\0');
    out[0] = 'M';
    out[1] = 'Z';
    set32(out, 0x3C, kNtOffset);
    out += std::string("PE\0\0", 4);
    put16(out, wide ? 0x8664 : 0x014C);
    put16(out, sectionCount);
    put32(out, 0x5F000000); // a fixed time stamp keeps the files reproducible
    put32(out, 0);
    put32(out, 0);
    put16(out, wide ? 240 : 224);
    std::uint32_t characteristics = 0x0002;    // executable image
    characteristics |= wide ? 0x0020 : 0x0100; // large-address aware / 32-bit machine
    if (o.dll)
        characteristics |= 0x2000;
    put16(out, characteristics);

    put16(out, wide ? 0x20B : 0x10B);
    out += '\x0E'; // linker 14.0
    out += '\0';
    put32(out, codeRaw);
    put32(out, rsrcRaw);
    put32(out, 0);
    put32(out, kCodeRva); // entry point
    put32(out, kCodeRva); // base of code
    if (!wide) {
        put32(out, resourceRva); // base of data
        put32(out, o.dll ? 0x10000000u : 0x00400000u);
    } else {
        put64(out, o.dll ? 0x180000000ull : 0x140000000ull);
    }
    put32(out, kSectionAlignment);
    put32(out, kFileAlignment);
    put16(out, 6);
    put16(out, 0); // OS version
    put16(out, 1);
    put16(out, 0); // image version
    put16(out, 6);
    put16(out, 0); // subsystem version
    put32(out, 0);
    put32(out, imageSize);
    put32(out, kHeadersSize);
    put32(out, 0);                      // checksum
    put16(out, o.dll ? 3 : 2);          // console for DLLs (unused), GUI for programs
    put16(out, wide ? 0x8160 : 0x8140); // NX compatible, dynamic base, terminal-server aware
    for (std::uint64_t v : {0x100000ull, 0x1000ull, 0x100000ull, 0x1000ull}) {
        if (wide)
            put64(out, v);
        else
            put32(out, static_cast<std::uint32_t>(v));
    }
    put32(out, 0);  // loader flags
    put32(out, 16); // data directories
    for (int i = 0; i < 16; ++i) {
        if (i == 2 && !rsrc.empty()) {
            put32(out, resourceRva);
            put32(out, static_cast<std::uint32_t>(rsrc.size()));
        } else {
            put32(out, 0);
            put32(out, 0);
        }
    }
    auto sectionHeader = [&](const char* name, std::uint32_t virtualSize, std::uint32_t rva,
                             std::uint32_t rawSize, std::uint32_t rawOffset, std::uint32_t flags) {
        std::string n(name);
        n.resize(8, '\0');
        out += n;
        put32(out, virtualSize);
        put32(out, rva);
        put32(out, rawSize);
        put32(out, rawOffset);
        put32(out, 0);
        put32(out, 0);
        put16(out, 0);
        put16(out, 0);
        put32(out, flags);
    };
    sectionHeader(".text", static_cast<std::uint32_t>(code.size()), kCodeRva, codeRaw, kHeadersSize,
                  0x60000020); // code, execute, read
    if (!rsrc.empty())
        sectionHeader(".rsrc", static_cast<std::uint32_t>(rsrc.size()), resourceRva, rsrcRaw,
                      kHeadersSize + codeRaw, 0x40000040); // initialised data, read
    out.resize(kHeadersSize, '\0');
    out += code;
    out.resize(kHeadersSize + codeRaw, '\0');
    out += rsrc;
    out.resize(kHeadersSize + codeRaw + rsrcRaw, '\0');
    return out;
}

} // namespace lx::platform::demo
