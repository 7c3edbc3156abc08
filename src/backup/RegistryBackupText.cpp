#include "backup/RegistryBackupText.h"

#include "Common/PromptService.h"
#include "Common/ProtectedKeys.h"
#include "Common/RegKeyHandle.h"
#include "Common/RootKeys.h"
#include "backup/RegTextFormat.h"
#include "platform/registry/Registry.h"
#include "platform/text/Encoding.h"
#include "platform/win32/RegistryApi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace lx::backup {

namespace {

constexpr REGSAM kReadAccess = KEY_READ;
constexpr DWORD kSubKeyNameChars = 1024;
constexpr std::size_t kFlushAt = 1 << 20;

// Streams whose first line has been written, by id (a freed stream never counts as open).
std::mutex openMutex;
std::vector<std::uint64_t> openBackups;

bool isOpenBackup(const Stream& stream) {
    std::lock_guard lock(openMutex);
    return std::find(openBackups.begin(), openBackups.end(), stream.Id()) != openBackups.end();
}

// Collects text and hands it to the stream in large pieces.
class TextOut {
public:
    explicit TextOut(Stream& stream) : stream_(stream) {}
    std::string& text() { return text_; }
    LONG maybeFlush() { return text_.size() >= kFlushAt ? flush() : ERROR_SUCCESS; }
    LONG flush() {
        const bool ok = stream_.Write(text_);
        text_.clear();
        return ok ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
    }

private:
    Stream& stream_;
    std::string text_;
};

bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

std::string widened(const BYTE* data, DWORD size) {
    std::string out(std::size_t(size) * 2, '\0');
    for (DWORD i = 0; i < size; ++i)
        out[2 * std::size_t(i)] = static_cast<char>(data[i]);
    return out;
}

void appendValueLine(std::string& out, std::string_view name, DWORD type, const BYTE* data,
                     DWORD size) {
    const std::size_t lineStart = out.size();
    if (name.empty()) {
        out += '@';
    } else {
        out += '"';
        AppendEscaped(out, name);
        out += '"';
    }
    out += '=';
    const std::size_t lineSoFar = out.size() - lineStart;
    const auto bytes = [&] { return std::string_view(reinterpret_cast<const char*>(data), size); };
    switch (type) {
    case REG_SZ: {
        const auto* end = static_cast<const BYTE*>(std::memchr(data, 0, size));
        if (end && std::size_t(end - data) + 1 == size) {
            out += '"';
            AppendEscaped(out, bytes().substr(0, size - 1));
            out += "\"\r\n";
        } else {
            // A quoted string ends at its first zero and gets one: other text keeps its bytes.
            AppendHexList(out, lineSoFar, "hex(1)", bytes(), true);
        }
        break;
    }
    case REG_EXPAND_SZ:
        AppendHexList(out, lineSoFar, "hex(2)", widened(data, size), true);
        break;
    case REG_BINARY:
        AppendHexList(out, lineSoFar, "hex", bytes(), true);
        break;
    case REG_DWORD:
        if (size == 4) {
            DWORD v = 0;
            std::memcpy(&v, data, 4);
            char digits[24];
            std::snprintf(digits, sizeof digits, "dword:%08X\r\n", v);
            out += digits;
        } else {
            // "dword:" holds exactly four bytes; other sizes keep their bytes this way.
            AppendHexList(out, lineSoFar, "hex(4)", bytes(), true);
        }
        break;
    case REG_MULTI_SZ:
        AppendHexList(out, lineSoFar, "hex(7)", widened(data, size), true);
        break;
    default: {
        char word[24];
        std::snprintf(word, sizeof word, "hex(%X)", type);
        AppendHexList(out, lineSoFar, word, bytes(), true);
        break;
    }
    }
}

// Whether the text gives the value back as it is. Under a single-byte code page a name the code
// page cannot write comes back with '?' in it and no longer names its value, and text with
// characters the code page lacks comes back with '?' in their place. Text data with an odd byte
// never reaches the ANSI calls; REG_EXPAND_SZ is read back up to its first zero only.
bool valueHolds(HKEY key, const std::string& name, DWORD type, std::string_view data) {
    if (type == REG_EXPAND_SZ && (data.empty() || data.find('\0') != data.size() - 1))
        return false;
    const bool cp1252 = !text::ansiIsUtf8();
    const bool suspectName = cp1252 && name.find('?') != std::string::npos;
    if (!platform::isStringType(type) && !suspectName)
        return true;
    const bool suspectText = cp1252 && data.find('?') != std::string_view::npos;
    bool holds = false;
    platform::Registry::forCall().queryValue(
        key, text::ansiToUtf8(name), [&](const platform::RegValue& v) -> LONG {
            if (!platform::isStringType(v.type())) {
                holds = true;
            } else if (v.dataSize() % 2 == 0) {
                const std::u16string units = text::bytesToUtf16(v.data());
                holds = !suspectText || text::ansiToUtf16(text::utf16ToAnsi(units)) == units;
            }
            return ERROR_SUCCESS;
        });
    return holds;
}

struct GapSink {
    TExportGaps* gaps;
    bool view64;
    void key(const std::string& path) const {
        if (gaps)
            gaps->Keys.push_back({path, view64});
    }
    void value(const std::string& path, const std::string& name) const {
        if (gaps)
            gaps->Values.push_back({path, name, view64});
    }
};

LONG writeValues(HKEY key, const std::string& path, const GapSink& gaps, TextOut& out) {
    DWORD maxName = 0, maxData = 0;
    LONG rc = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               &maxName, &maxData, nullptr, nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    std::vector<char> name(std::size_t(maxName) + 1);
    std::vector<BYTE> data(std::size_t(maxData) + 1);
    for (DWORD index = 0;; ++index) {
        DWORD nameLen = static_cast<DWORD>(name.size());
        DWORD dataLen = static_cast<DWORD>(data.size());
        DWORD type = REG_NONE;
        rc =
            RegEnumValueA(key, index, name.data(), &nameLen, nullptr, &type, data.data(), &dataLen);
        if (rc == ERROR_SUCCESS) {
            const std::string valueName(name.data(), nameLen);
            if (valueHolds(key, valueName, type,
                           std::string_view(reinterpret_cast<const char*>(data.data()), dataLen)))
                appendValueLine(out.text(), valueName, type, data.data(), dataLen);
            else
                gaps.value(path, valueName);
        } else if (rc == ERROR_INVALID_PARAMETER) {
            out.text() += "@=\"\"\r\n";
        } else {
            break;
        }
        if (LONG w = out.maybeFlush(); w != ERROR_SUCCESS)
            return w;
    }
    return rc == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : rc;
}

void reportUnreadable(const std::string& fullPath, LONG code) {
    common::ShowMessageBox(fullPath, "Failed to backup registry key (" + std::to_string(code) + ")",
                           common::PromptIcon::Error);
}

LONG writeKeyTree(HKEY key, const std::string& path, bool view64, const GapSink& gaps,
                  TextOut& out) {
    std::string& text = out.text();
    text += "\r\n[";
    if (view64)
        text += kView64Marker;
    text += path;
    text += "]\r\n";
    if (LONG rc = writeValues(key, path, gaps, out); rc != ERROR_SUCCESS)
        return rc;

    std::vector<std::string> names;
    char name[kSubKeyNameChars + 1];
    LONG rc = ERROR_SUCCESS;
    for (DWORD index = 0;; ++index) {
        rc = RegEnumKeyA(key, index, name, sizeof name);
        if (rc != ERROR_SUCCESS)
            break;
        names.emplace_back(name);
    }
    if (rc != ERROR_NO_MORE_ITEMS)
        return rc;

    const REGSAM access = kReadAccess | (view64 ? KEY_WOW64_64KEY : 0);
    for (const std::string& sub : names) {
        const std::string fullPath = path + "\\" + sub;
        if (common::IsProtectedRegistryKey(fullPath)) {
            gaps.key(fullPath);
            continue;
        }
        // A key line cannot carry a line break: such a key would come back under another name.
        if (hasLineBreak(sub)) {
            reportUnreadable(fullPath, ERROR_INVALID_NAME);
            gaps.key(fullPath);
            continue;
        }
        common::RegKeyHandle child;
        if (LONG open = RegOpenKeyExA(key, sub.c_str(), 0, access, child.out());
            open != ERROR_SUCCESS) {
            reportUnreadable(fullPath, open);
            gaps.key(fullPath);
            continue;
        }
        if (rc = writeKeyTree(child.get(), fullPath, view64, gaps, out); rc != ERROR_SUCCESS)
            return rc;
    }
    return ERROR_SUCCESS;
}

// Each line of the comment stays a comment line.
void appendComment(std::string& text, const std::string& comment) {
    std::size_t start = 0;
    while (start <= comment.size()) {
        auto end = comment.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = comment.size();
        text += "\r\n; ";
        text.append(comment, start, end - start);
        if (end < comment.size() && comment[end] == '\r' && end + 1 < comment.size() &&
            comment[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

} // namespace

LONG BeginBackupFile(Stream* stream) {
    if (!stream)
        return ERROR_INVALID_PARAMETER;
    if (!stream->SetSize(0) || !stream->Seek(0) ||
        !stream->Write(std::string(kBackupFirstLine) + "\r\n"))
        return ERROR_WRITE_FAULT;
    std::lock_guard lock(openMutex);
    if (std::find(openBackups.begin(), openBackups.end(), stream->Id()) == openBackups.end())
        openBackups.push_back(stream->Id());
    return ERROR_SUCCESS;
}

LONG ExportRegistryKey(Stream* stream, bool view64, HKEY root, const std::string& comment,
                       const std::string& subKey, TExportGaps* gaps) {
    if (!stream)
        return ERROR_INVALID_PARAMETER;
    if (!isOpenBackup(*stream))
        if (LONG rc = BeginBackupFile(stream); rc != ERROR_SUCCESS)
            return rc;
    const std::int64_t start = stream->Size();
    if (!stream->Seek(start))
        return ERROR_WRITE_FAULT;

    LONG rc = ERROR_INVALID_HANDLE;
    TExportGaps found;
    const std::string rootName = common::RootKeyName(root, common::RootSet::WithExportOnly);
    if (!rootName.empty()) {
        common::RegKeyHandle key;
        rc = RegOpenKeyExA(root, subKey.c_str(), 0, kReadAccess | (view64 ? KEY_WOW64_64KEY : 0),
                           key.out());
        if (rc == ERROR_SUCCESS) {
            TextOut out(*stream);
            if (!comment.empty())
                appendComment(out.text(), comment);
            const std::string path = subKey.empty() ? rootName : rootName + "\\" + subKey;
            rc = writeKeyTree(key.get(), path, view64, GapSink{&found, view64}, out);
            if (rc == ERROR_SUCCESS)
                rc = out.flush();
        }
    }
    if (rc != ERROR_SUCCESS) {
        stream->SetSize(start);
        stream->Seek(start);
    } else if (gaps) {
        gaps->Keys.insert(gaps->Keys.end(), found.Keys.begin(), found.Keys.end());
        gaps->Values.insert(gaps->Values.end(), found.Values.begin(), found.Values.end());
    }
    return rc;
}

LONG ExportRegistryValue(Stream* stream, bool view64, HKEY root, const std::string& subKey,
                         const std::string& valueName) {
    if (!stream)
        return ERROR_INVALID_PARAMETER;
    if (!isOpenBackup(*stream))
        if (LONG rc = BeginBackupFile(stream); rc != ERROR_SUCCESS)
            return rc;
    const std::int64_t start = stream->Size();
    if (!stream->Seek(start))
        return ERROR_WRITE_FAULT;
    const std::string rootName = common::RootKeyName(root, common::RootSet::WithExportOnly);
    if (rootName.empty())
        return ERROR_INVALID_HANDLE;
    common::RegKeyHandle key;
    LONG rc = RegOpenKeyExA(root, subKey.c_str(), 0, kReadAccess | (view64 ? KEY_WOW64_64KEY : 0),
                            key.out());
    if (rc != ERROR_SUCCESS)
        return rc;
    DWORD type = REG_NONE, size = 0;
    rc = RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type, nullptr, &size);
    if (rc != ERROR_SUCCESS)
        return rc;
    std::vector<BYTE> data(std::size_t(size) + 1);
    rc = RegQueryValueExA(key.get(), valueName.c_str(), nullptr, &type, data.data(), &size);
    if (rc != ERROR_SUCCESS)
        return rc;
    // A value the text cannot give back is no backup.
    if (!valueHolds(key.get(), valueName, type,
                    std::string_view(reinterpret_cast<const char*>(data.data()), size)))
        return ERROR_INVALID_DATA;
    TextOut out(*stream);
    std::string& text = out.text();
    text += "\r\n[";
    if (view64)
        text += kView64Marker;
    text += subKey.empty() ? rootName : rootName + "\\" + subKey;
    text += "]\r\n";
    appendValueLine(text, valueName, type, data.data(), size);
    rc = out.flush();
    if (rc != ERROR_SUCCESS) {
        stream->SetSize(start);
        stream->Seek(start);
    }
    return rc;
}

void EndBackupFile(Stream* stream) {
    if (!stream)
        return;
    std::lock_guard lock(openMutex);
    std::erase(openBackups, stream->Id());
}

} // namespace lx::backup
