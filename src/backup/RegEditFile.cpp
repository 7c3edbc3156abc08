#include "backup/RegEditFile.h"

#include "Common/RootKeys.h"
#include "backup/RegFileParser.h"
#include "backup/RegTextFormat.h"
#include "backup/RegistrySink.h"
#include "platform/registry/Registry.h"
#include "platform/text/Encoding.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace lx::backup {

namespace {

using platform::Registry;
using platform::RegKey;
using platform::RegValue;

// Characters as the UTF-16 file counts them.
std::size_t utf16Length(std::string_view utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80)
            ++n;
        if (c >= 0xF0)
            ++n;
    }
    return n;
}

// String data that a quoted string gives back byte for byte: UTF-16 with exactly one zero, at
// the end.
bool isPlainString(const std::string& data) {
    if (data.size() < 2 || data.size() % 2 != 0 || data[data.size() - 1] != 0 ||
        data[data.size() - 2] != 0)
        return false;
    for (std::size_t i = 0; i + 2 < data.size(); i += 2)
        if (data[i] == 0 && data[i + 1] == 0)
            return false;
    return true;
}

void appendValue(std::string& out, const RegValue& v) {
    const std::size_t start = out.size();
    if (v.name().empty()) {
        out += '@';
    } else {
        out += '"';
        AppendEscaped(out, v.name());
        out += '"';
    }
    out += '=';
    const std::size_t lineSoFar = utf16Length(std::string_view(out).substr(start));
    const std::string data = v.data();
    if (v.type() == REG_SZ && (data.empty() || isPlainString(data))) {
        out += '"';
        if (!data.empty())
            AppendEscaped(out, text::utf16ToUtf8(text::bytesToUtf16(
                                   std::string_view(data).substr(0, data.size() - 2))));
        out += "\"\r\n";
    } else if (v.type() == REG_DWORD && data.size() == 4) {
        DWORD d = 0;
        std::memcpy(&d, data.data(), 4);
        char digits[24];
        std::snprintf(digits, sizeof digits, "dword:%08x\r\n", d);
        out += digits;
    } else if (v.type() == REG_BINARY) {
        AppendHexList(out, lineSoFar, "hex", data, false);
    } else {
        char word[24];
        std::snprintf(word, sizeof word, "hex(%x)", v.type());
        AppendHexList(out, lineSoFar, word, data, false);
    }
}

class Exporter {
public:
    Exporter(Registry& registry, bool view64)
        : reg_(registry), access_(KEY_READ | (view64 ? KEY_WOW64_64KEY : 0)) {}

    // The key and its sub-tree, depth first, without recursion: keys may nest deeper than a
    // stack allows. `top` stays open.
    LONG tree(HKEY top, const std::string& topPath, std::string& out) {
        std::vector<Frame> frames;
        LONG rc = enter(top, topPath, out, frames);
        while (rc == ERROR_SUCCESS && !frames.empty()) {
            Frame& frame = frames.back();
            if (frame.next == frame.names.size()) {
                if (frames.size() > 1)
                    reg_.closeKey(frame.key);
                frames.pop_back();
                continue;
            }
            const std::string& name = frame.names[frame.next++];
            // A key line cannot hold a line break.
            if (name.find_first_of("\r\n") != std::string::npos)
                continue;
            HKEY child = nullptr;
            if (reg_.openKey(frame.key, name, 0, access_, &child) != ERROR_SUCCESS)
                continue;
            rc = enter(child, frame.path + "\\" + name, out, frames);
            if (rc != ERROR_SUCCESS)
                reg_.closeKey(child);
        }
        for (std::size_t i = 1; i < frames.size(); ++i)
            reg_.closeKey(frames[i].key);
        return rc;
    }

    REGSAM access() const { return access_; }

private:
    struct Frame {
        HKEY key;
        std::string path;
        std::vector<std::string> names;
        std::size_t next = 0;
    };

    // Writes the key's line and values and pushes its frame with the sub-key names.
    LONG enter(HKEY key, std::string path, std::string& out, std::vector<Frame>& frames) {
        out += '[';
        out += path;
        out += "]\r\n";
        for (DWORD i = 0;; ++i) {
            const LONG rc = reg_.enumValue(key, i, [&](const RegValue& v) {
                appendValue(out, v);
                return ERROR_SUCCESS;
            });
            if (rc == ERROR_NO_MORE_ITEMS)
                break;
            if (rc != ERROR_SUCCESS)
                return rc;
        }
        out += "\r\n";
        std::vector<std::string> names;
        for (DWORD i = 0;; ++i) {
            const LONG rc = reg_.enumKey(key, i, [&](std::string_view name, const RegKey&) {
                names.emplace_back(name);
                return ERROR_SUCCESS;
            });
            if (rc == ERROR_NO_MORE_ITEMS)
                break;
            if (rc != ERROR_SUCCESS)
                return rc;
        }
        frames.push_back({key, std::move(path), std::move(names)});
        return ERROR_SUCCESS;
    }

    Registry& reg_;
    REGSAM access_;
};

// Reads the text without writing: fails on the first key line nested too deep.
class DepthCheck final : public RegFileSink {
public:
    LONG OpenKey(HKEY, std::string_view subKey, bool) override { return check(subKey); }
    LONG DeleteKey(HKEY, std::string_view subKey, bool) override { return check(subKey); }
    LONG SetValue(std::string_view, DWORD, std::string) override { return ERROR_SUCCESS; }
    LONG DeleteValue(std::string_view) override { return ERROR_SUCCESS; }

private:
    static LONG check(std::string_view subKey) {
        std::size_t levels = subKey.empty() ? 0 : 1;
        for (char c : subKey)
            levels += c == '\\';
        return levels > platform::kMaxKeyDepth ? ERROR_FILENAME_EXCED_RANGE : ERROR_SUCCESS;
    }
};

} // namespace

LONG RegEditExport(HKEY root, std::string_view subKey, bool view64, std::string& fileBytes) {
    const std::string rootName = common::RootKeyName(root, common::RootSet::WithExportOnly);
    if (rootName.empty())
        return ERROR_INVALID_HANDLE;
    Registry& reg = Registry::forCall();
    Exporter exporter(reg, view64);
    HKEY key = nullptr;
    if (LONG rc = reg.openKey(root, subKey, 0, exporter.access(), &key); rc != ERROR_SUCCESS)
        return rc;
    std::string text(kRegedit5Header);
    text += "\r\n\r\n";
    const std::string path = subKey.empty() ? rootName : rootName + "\\" + std::string(subKey);
    const LONG rc = exporter.tree(key, path, text);
    reg.closeKey(key);
    if (rc != ERROR_SUCCESS)
        return rc;
    fileBytes = "\xFF\xFE" + text::utf16ToBytes(text::utf8ToUtf16(text));
    return ERROR_SUCCESS;
}

LONG RegEditExportFile(HKEY root, std::string_view subKey, bool view64,
                       const std::filesystem::path& hostFile) {
    std::string bytes;
    if (LONG rc = RegEditExport(root, subKey, view64, bytes); rc != ERROR_SUCCESS)
        return rc;
    std::ofstream out(hostFile, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush())
        return ERROR_WRITE_FAULT;
    return ERROR_SUCCESS;
}

LONG RegEditImport(std::string_view fileBytes, bool view64) {
    const auto text = DecodeRegFile(fileBytes);
    if (!text || text->dialect == RegFileDialect::Backup)
        return ERROR_BAD_FORMAT;
    DepthCheck check;
    if (ParseRegText(text->utf8, text->dialect, check) == ERROR_FILENAME_EXCED_RANGE)
        return ERROR_FILENAME_EXCED_RANGE;
    RegistrySink sink(view64);
    return ParseRegText(text->utf8, text->dialect, sink);
}

LONG RegEditImportFile(const std::filesystem::path& hostFile, bool view64) {
    std::ifstream in(hostFile, std::ios::binary);
    if (!in)
        return ERROR_FILE_NOT_FOUND;
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad())
        return ERROR_READ_FAULT;
    return RegEditImport(bytes, view64);
}

} // namespace lx::backup
