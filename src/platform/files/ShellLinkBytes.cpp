#include "platform/files/ShellLinkBytes.h"

#include "platform/text/Encoding.h"

#include <array>
#include <vector>

namespace lx::platform {

namespace {

void put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

void put64(std::string& out, std::uint64_t v) {
    put32(out, static_cast<std::uint32_t>(v));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}

void set16(std::string& out, std::size_t at, std::uint32_t v) {
    out[at] = static_cast<char>(v & 0xff);
    out[at + 1] = static_cast<char>((v >> 8) & 0xff);
}

void set32(std::string& out, std::size_t at, std::uint32_t v) {
    set16(out, at, v & 0xffff);
    set16(out, at + 2, v >> 16);
}

std::uint16_t get16(std::string_view s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                      (static_cast<unsigned char>(s[at + 1]) << 8));
}

std::uint32_t get32(std::string_view s, std::size_t at) {
    return get16(s, at) | (static_cast<std::uint32_t>(get16(s, at + 2)) << 16);
}

constexpr std::array<unsigned char, 16> kShellLinkClsid = {
    0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// {20D04FE0-3AEA-1069-A2D8-08002B30309D}, "My Computer".
constexpr std::array<unsigned char, 16> kMyComputer = {
    0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10, 0xA2, 0xD8, 0x08, 0x00, 0x2B, 0x30, 0x30, 0x9D};

enum LinkFlags : std::uint32_t {
    HasLinkTargetIdList = 0x1,
    HasLinkInfo = 0x2,
    HasName = 0x4,
    HasRelativePath = 0x8,
    HasWorkingDir = 0x10,
    HasArguments = 0x20,
    HasIconLocation = 0x40,
    IsUnicode = 0x80,
    HasExpString = 0x200,
};

constexpr std::uint32_t kEnvironmentBlock = 0xA0000001;
constexpr std::uint32_t kEnvironmentBlockSize = 0x314;
constexpr std::uint32_t kFileEntryExtension = 0xBEEF0004;

// A Windows-1252 rendering for the single-byte fields; '?' for what it lacks.
std::string singleByte(std::string_view utf8) {
    std::string out;
    for (char16_t c : text::utf8ToUtf16(utf8))
        out.push_back(c < 0x80 ? static_cast<char>(c) : text::unicodeToCp1252(c));
    return out;
}

void putUtf16z(std::string& out, std::string_view utf8) {
    out += text::utf16ToBytes(text::utf8ToUtf16(utf8));
    put16(out, 0);
}

std::vector<std::string> splitPath(std::string_view path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty())
        parts.push_back(part);
    return parts;
}

std::uint32_t dosDateTime(std::uint64_t fileTime) {
    if (fileTime < 116444736000000000ull)
        return 0;
    long long secs = static_cast<long long>((fileTime - 116444736000000000ull) / 10000000ull);
    long long days = secs / 86400;
    const int rest = static_cast<int>(secs % 86400);
    // Civil date from days since 1970-01-01.
    days += 719468;
    const long long era = days / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2));
    if (year < 1980 || year > 2107)
        return 0;
    const std::uint32_t date = ((year - 1980) << 9) | (month << 5) | day;
    const std::uint32_t time =
        ((rest / 3600) << 11) | (((rest / 60) % 60) << 5) | ((rest % 60) / 2);
    return date | (time << 16);
}

std::string fileEntryItem(const std::string& name, bool directory, const ShellLinkData& link) {
    std::string item;
    put16(item, 0); // size, set below
    item.push_back(static_cast<char>(directory ? 0x31 : 0x32));
    item.push_back(0);
    put32(item, directory ? 0 : link.FileSize);
    put32(item, dosDateTime(link.FileTime));
    put16(item, directory ? 0x10 : (link.FileAttributes & 0xffff));
    std::string shortName = singleByte(name);
    item += shortName;
    item.push_back(0);
    if (item.size() % 2)
        item.push_back(0);
    const std::size_t extension = item.size();
    put16(item, 0); // size, set below
    put16(item, 3); // version
    put32(item, kFileEntryExtension);
    put32(item, dosDateTime(link.FileTime));
    put32(item, dosDateTime(link.FileTime));
    put16(item, 0x14);
    put16(item, 0); // no localized name
    putUtf16z(item, name);
    put16(item, static_cast<std::uint32_t>(extension));
    set16(item, extension, static_cast<std::uint32_t>(item.size() - extension));
    set16(item, 0, static_cast<std::uint32_t>(item.size()));
    return item;
}

std::string idList(const ShellLinkData& link) {
    const std::vector<std::string> parts = splitPath(link.TargetPath);
    std::string items;
    std::string root;
    put16(root, 0x14);
    root.push_back(0x1F);
    root.push_back(0x50);
    root.append(reinterpret_cast<const char*>(kMyComputer.data()), kMyComputer.size());
    items += root;
    if (!parts.empty()) {
        std::string drive;
        put16(drive, 0x19);
        drive.push_back(0x2F);
        drive += parts[0] + "\\";
        drive.resize(0x19, '\0');
        items += drive;
        for (std::size_t i = 1; i < parts.size(); ++i)
            items += fileEntryItem(parts[i], i + 1 < parts.size(), link);
    }
    put16(items, 0);
    std::string out;
    put16(out, static_cast<std::uint32_t>(items.size()));
    return out + items;
}

std::string linkInfo(const ShellLinkData& link) {
    const bool unicode = !text::isAscii(link.TargetPath);
    const std::uint32_t headerSize = unicode ? 0x24 : 0x1C;
    std::string out(headerSize, '\0');
    set32(out, 4, headerSize);
    set32(out, 8, 1); // VolumeIDAndLocalBasePath
    set32(out, 12, headerSize);
    // VolumeID: fixed drive, serial number, empty label.
    put32(out, 0x11);
    put32(out, 3);
    put32(out, 0x4c580001);
    put32(out, 0x10);
    out.push_back(0);
    set32(out, 16, static_cast<std::uint32_t>(out.size()));
    out += singleByte(link.TargetPath);
    out.push_back(0);
    set32(out, 20, 0); // no network share
    set32(out, 24, static_cast<std::uint32_t>(out.size()));
    out.push_back(0); // empty common path suffix
    if (unicode) {
        if (out.size() % 2)
            out.push_back(0);
        set32(out, 28, static_cast<std::uint32_t>(out.size()));
        putUtf16z(out, link.TargetPath);
        set32(out, 32, static_cast<std::uint32_t>(out.size()));
        put16(out, 0);
    }
    set32(out, 0, static_cast<std::uint32_t>(out.size()));
    return out;
}

void putCountedString(std::string& out, std::string_view utf8) {
    const std::u16string s = text::utf8ToUtf16(utf8);
    put16(out, static_cast<std::uint32_t>(s.size()));
    out += text::utf16ToBytes(s);
}

std::string environmentBlock(std::string_view target) {
    std::string out;
    put32(out, kEnvironmentBlockSize);
    put32(out, kEnvironmentBlock);
    std::string ansi = singleByte(target).substr(0, 259);
    ansi.resize(260, '\0');
    out += ansi;
    std::string wide = text::utf16ToBytes(text::utf8ToUtf16(target)).substr(0, 518);
    wide.resize(520, '\0');
    out += wide;
    return out;
}

} // namespace

std::string ShellLinkFileBytes(const ShellLinkData& link) {
    const bool withIdList = link.WriteIdList && !link.TargetPath.empty();
    const bool withInfo = link.WriteLinkInfo && !link.TargetPath.empty();
    std::uint32_t flags = IsUnicode;
    if (withIdList)
        flags |= HasLinkTargetIdList;
    if (withInfo)
        flags |= HasLinkInfo;
    if (!link.Description.empty())
        flags |= HasName;
    if (!link.RelativePath.empty())
        flags |= HasRelativePath;
    if (!link.WorkingDirectory.empty())
        flags |= HasWorkingDir;
    if (!link.Arguments.empty())
        flags |= HasArguments;
    if (!link.IconLocation.empty())
        flags |= HasIconLocation;
    if (!link.EnvironmentTarget.empty())
        flags |= HasExpString;

    std::string out;
    put32(out, 0x4C);
    out.append(reinterpret_cast<const char*>(kShellLinkClsid.data()), kShellLinkClsid.size());
    put32(out, flags);
    put32(out, link.FileAttributes);
    put64(out, link.FileTime);
    put64(out, link.FileTime);
    put64(out, link.FileTime);
    put32(out, link.FileSize);
    put32(out, static_cast<std::uint32_t>(link.IconIndex));
    put32(out, 1); // SW_SHOWNORMAL
    put16(out, 0); // no hot key
    put16(out, 0);
    put32(out, 0);
    put32(out, 0);
    if (withIdList)
        out += idList(link);
    if (withInfo)
        out += linkInfo(link);
    for (const std::string* s : {&link.Description, &link.RelativePath, &link.WorkingDirectory,
                                 &link.Arguments, &link.IconLocation})
        if (!s->empty())
            putCountedString(out, *s);
    if (!link.EnvironmentTarget.empty())
        out += environmentBlock(link.EnvironmentTarget);
    put32(out, 0); // terminal block
    return out;
}

std::optional<std::string> PathFromIdList(std::string_view list) {
    std::string path;
    bool sawDrive = false;
    std::size_t at = 0;
    while (true) {
        if (at + 2 > list.size())
            return std::nullopt;
        const std::size_t size = get16(list, at);
        if (size == 0)
            break;
        if (size < 3 || size > list.size() - at)
            return std::nullopt;
        const std::string_view item = list.substr(at, size);
        at += size;
        const unsigned type = static_cast<unsigned char>(item[2]);
        if (type == 0x1F) {
            // A root folder: only "My Computer" leads to drives.
            if (!path.empty() || sawDrive || item.size() < 20 ||
                item.substr(4, 16) !=
                    std::string_view(reinterpret_cast<const char*>(kMyComputer.data()),
                                     kMyComputer.size()))
                return std::nullopt;
            continue;
        }
        if ((type & 0x70) == 0x20) {
            if (sawDrive)
                return std::nullopt;
            const std::string_view rest = item.substr(3);
            const std::string_view name = rest.substr(0, rest.find('\0'));
            if (name.size() < 2 || name[1] != ':')
                return std::nullopt;
            path = std::string(name.substr(0, 2)) + "\\";
            sawDrive = true;
            continue;
        }
        if ((type & 0x70) != 0x30 || !sawDrive || item.size() < 15)
            return std::nullopt;
        // A file entry: primary name at 14 (UTF-16 when bit 0x04 is set), then perhaps the
        // 0xBEEF0004 extension with the long name.
        std::string name;
        std::size_t nameEnd = 14;
        if (type & 0x04) {
            std::u16string wide;
            while (nameEnd + 1 < item.size() && get16(item, nameEnd) != 0) {
                wide.push_back(static_cast<char16_t>(get16(item, nameEnd)));
                nameEnd += 2;
            }
            nameEnd += 2;
            name = text::utf16ToUtf8(wide);
        } else {
            const std::size_t zero = item.find('\0', 14);
            const std::string_view bytes =
                item.substr(14, zero == std::string_view::npos ? item.size() - 14 : zero - 14);
            for (unsigned char c : bytes)
                name += text::utf16ToUtf8(std::u16string(1, text::cp1252ToUnicode(c)));
            nameEnd = zero == std::string_view::npos ? item.size() : zero + 1;
        }
        if (nameEnd % 2)
            ++nameEnd;
        if (nameEnd + 22 <= item.size() && get32(item, nameEnd + 4) == kFileEntryExtension) {
            const std::size_t blockSize = get16(item, nameEnd);
            const unsigned version = get16(item, nameEnd + 2);
            if (version >= 3 && blockSize >= 22 && blockSize <= item.size() - nameEnd) {
                const std::string_view block = item.substr(nameEnd, blockSize);
                std::size_t offset = 18;
                if (version >= 7)
                    offset += 18;
                offset += 2;
                if (version >= 9)
                    offset += 4;
                if (version >= 8)
                    offset += 4;
                std::u16string wide;
                for (std::size_t i = offset; i + 1 < block.size() - 2 && get16(block, i); i += 2)
                    wide.push_back(static_cast<char16_t>(get16(block, i)));
                if (!wide.empty())
                    name = text::utf16ToUtf8(wide);
            }
        }
        if (name.empty())
            return std::nullopt;
        if (path.back() != '\\')
            path += '\\';
        path += name;
    }
    if (!sawDrive)
        return std::nullopt;
    return path;
}

namespace {

// A zero-terminated single-byte text at `at` within `block`, or nothing when it runs out.
std::optional<std::string> ansiAt(std::string_view block, std::size_t at) {
    if (at >= block.size())
        return std::nullopt;
    const std::size_t zero = block.find('\0', at);
    if (zero == std::string_view::npos)
        return std::nullopt;
    return text::ansiToUtf8(block.substr(at, zero - at));
}

std::optional<std::string> wideAt(std::string_view block, std::size_t at) {
    std::u16string wide;
    for (std::size_t i = at; i + 1 < block.size(); i += 2) {
        const char16_t c = get16(block, i);
        if (c == 0)
            return text::utf16ToUtf8(wide);
        wide.push_back(c);
    }
    return std::nullopt;
}

// The link info's local path, or empty; false when the block is malformed.
bool readLinkInfo(std::string_view info, std::string& path) {
    if (info.size() < 0x1C)
        return false;
    const std::uint32_t headerSize = get32(info, 4);
    const std::uint32_t flags = get32(info, 8);
    if (headerSize < 0x1C || headerSize > info.size())
        return false;
    if (!(flags & 1))
        return true; // a network target only
    std::optional<std::string> base, suffix;
    if (headerSize >= 0x24 && info.size() >= 0x24) {
        base = wideAt(info, get32(info, 28));
        suffix = wideAt(info, get32(info, 32));
    }
    if (!base)
        base = ansiAt(info, get32(info, 16));
    if (!suffix)
        suffix = ansiAt(info, get32(info, 24));
    if (!base)
        return false;
    path = *base;
    if (suffix && !suffix->empty()) {
        if (!path.empty() && path.back() != '\\')
            path += '\\';
        path += *suffix;
    }
    return true;
}

} // namespace

std::optional<ShellLinkData> ParseShellLink(std::string_view bytes) {
    if (bytes.size() < 0x4C || get32(bytes, 0) != 0x4C ||
        bytes.substr(4, 16) !=
            std::string_view(reinterpret_cast<const char*>(kShellLinkClsid.data()),
                             kShellLinkClsid.size()))
        return std::nullopt;
    const std::uint32_t flags = get32(bytes, 20);
    ShellLinkData link;
    link.FileAttributes = get32(bytes, 24);
    link.FileTime = get32(bytes, 44) | (static_cast<std::uint64_t>(get32(bytes, 48)) << 32);
    link.FileSize = get32(bytes, 52);
    link.IconIndex = static_cast<int>(get32(bytes, 56));
    link.WriteIdList = link.WriteLinkInfo = false;
    std::size_t at = 0x4C;
    std::string idPath;
    if (flags & HasLinkTargetIdList) {
        if (at + 2 > bytes.size())
            return std::nullopt;
        const std::size_t size = get16(bytes, at);
        if (size > bytes.size() - at - 2)
            return std::nullopt;
        if (auto path = PathFromIdList(bytes.substr(at + 2, size))) {
            idPath = *path;
            link.WriteIdList = true;
        }
        at += 2 + size;
    }
    std::string localPath;
    if (flags & HasLinkInfo) {
        if (at + 4 > bytes.size())
            return std::nullopt;
        const std::size_t size = get32(bytes, at);
        if (size < 4 || size > bytes.size() - at)
            return std::nullopt;
        if (!readLinkInfo(bytes.substr(at, size), localPath))
            return std::nullopt;
        link.WriteLinkInfo = !localPath.empty();
        at += size;
    }
    link.TargetPath = !localPath.empty() ? localPath : idPath;
    const bool unicode = flags & IsUnicode;
    std::string* strings[] = {&link.Description, &link.RelativePath, &link.WorkingDirectory,
                              &link.Arguments, &link.IconLocation};
    const std::uint32_t stringFlags[] = {HasName, HasRelativePath, HasWorkingDir, HasArguments,
                                         HasIconLocation};
    for (int i = 0; i < 5; ++i) {
        if (!(flags & stringFlags[i]))
            continue;
        if (at + 2 > bytes.size())
            return std::nullopt;
        const std::size_t count = get16(bytes, at);
        const std::size_t size = unicode ? 2 * count : count;
        if (size > bytes.size() - at - 2)
            return std::nullopt;
        const std::string_view raw = bytes.substr(at + 2, size);
        *strings[i] = unicode ? text::utf16ToUtf8(text::bytesToUtf16(raw)) : text::ansiToUtf8(raw);
        at += 2 + size;
    }
    // Extra data blocks up to the terminal block; only the environment block matters here. A
    // file cut inside them still names its target.
    while (at + 8 <= bytes.size()) {
        const std::size_t size = get32(bytes, at);
        if (size < 8 || size > bytes.size() - at)
            break;
        if (get32(bytes, at + 4) == kEnvironmentBlock && size >= kEnvironmentBlockSize &&
            (flags & HasExpString)) {
            const std::string_view block = bytes.substr(at, size);
            auto wide = wideAt(block.substr(0, 8 + 260 + 520), 8 + 260);
            if (!wide || wide->empty())
                wide = ansiAt(block.substr(0, 8 + 260), 8);
            if (wide)
                link.EnvironmentTarget = *wide;
        }
        at += size;
    }
    return link;
}

} // namespace lx::platform
