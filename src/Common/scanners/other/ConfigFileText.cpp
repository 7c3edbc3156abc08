#include "Common/scanners/other/ConfigFileText.h"

#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/KernelApi.h"

#include <memory>
#include <vector>

namespace lx::common {

namespace {

constexpr DWORD kChunk = 64 * 1024;

struct HandleCloser {
    void operator()(void* h) const { CloseHandle(static_cast<HANDLE>(h)); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

// Single-byte text: BOM-marked Unicode converted, anything else kept byte for byte.
std::string toSingleByte(const std::string& bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return text::utf8ToAnsi(std::string_view(bytes).substr(3));
    if (bytes.starts_with("\xFF\xFE"))
        return text::utf16ToAnsi(text::bytesToUtf16(std::string_view(bytes).substr(2)));
    return bytes;
}

} // namespace

std::vector<std::string> SplitConfigLines(const std::string& bytes) {
    const std::string t = toSingleByte(bytes);
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n')
            ++i;
        lines.push_back(std::move(line));
        line.clear();
    }
    if (!line.empty())
        lines.push_back(std::move(line));
    return lines;
}

std::optional<std::vector<std::string>> ReadConfigFileLines(const std::string& windowsPath) {
    const HANDLE h =
        CreateFileA(windowsPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE || h == nullptr)
        return std::nullopt;
    const FileHandle file(h);
    std::string bytes;
    std::vector<char> buf(kChunk);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(h, buf.data(), kChunk, &got, nullptr))
            return std::nullopt;
        if (got == 0)
            break;
        bytes.append(buf.data(), got);
    }
    return SplitConfigLines(bytes);
}

} // namespace lx::common
