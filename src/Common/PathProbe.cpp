#include "Common/PathProbe.h"

#include "Common/PathCuts.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/RegistryApi.h"
#include "platform/win32/SystemApi.h"

#include <vector>

namespace lx::common {

namespace {

constexpr DWORD kExpandBuffer = 260;

// The file name a directory search reports for `pattern`, or empty.
std::string foundName(const std::string& pattern) {
    WIN32_FIND_DATAA data{};
    const HANDLE h = FindFirstFileA(pattern.c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    FindClose(h);
    return std::string(data.cFileName);
}

bool contains(std::string_view t, std::string_view what) {
    return t.find(what) != std::string_view::npos;
}

// Redirection off for the guard's life, on this thread.
class RedirectionOff {
public:
    RedirectionOff() { active_ = Wow64DisableWow64FsRedirection(&old_) != 0; }
    ~RedirectionOff() {
        if (active_)
            Wow64RevertWow64FsRedirection(old_);
    }
    RedirectionOff(const RedirectionOff&) = delete;
    RedirectionOff& operator=(const RedirectionOff&) = delete;
    bool active() const { return active_; }
    bool revert() {
        active_ = false;
        return Wow64RevertWow64FsRedirection(old_) != 0;
    }

private:
    PVOID old_ = nullptr;
    bool active_ = false;
};

} // namespace

std::string ExpandEnvText(std::string_view t) {
    const std::string src(t);
    char small[kExpandBuffer] = {};
    DWORD n = ExpandEnvironmentStringsA(src.c_str(), small, kExpandBuffer);
    if (n == 0)
        return src;
    // A longer expansion is taken whole rather than cut at the buffer's end.
    if (n > kExpandBuffer) {
        std::vector<char> buf(n + 1, '\0');
        if (ExpandEnvironmentStringsA(src.c_str(), buf.data(), n) == 0)
            return src;
        return std::string(buf.data());
    }
    return std::string(small);
}

std::string ExpandLongPath(std::string_view text) {
    std::string t(text);
    std::string prefix;
    if (const auto p = t.find('\\'); p != std::string::npos) {
        prefix = t.substr(0, p + 1);
        t.erase(0, p + 1);
    }
    std::string result = prefix;
    for (;;) {
        const auto p = t.find('\\');
        if (p == std::string::npos) {
            prefix += t;
            result += foundName(prefix);
            return result;
        }
        prefix += t.substr(0, p);
        t.erase(0, p + 1);
        result += foundName(prefix);
        result += '\\';
        prefix += '\\';
    }
}

std::string StandardPreparation(std::string_view text) {
    std::string t(text);
    if (contains(t, "%"))
        t = ExpandEnvText(t);
    if (contains(t, "~"))
        t = ExpandLongPath(t);
    SwitchCutInPlace(t);
    QuoteCutInPlace(t);
    CaretCutInPlace(t);
    return t;
}

bool ExistsWithoutRedirection(const std::string& path) {
    if (!IsWow64())
        return false;
    RedirectionOff off;
    if (!off.active())
        return false;
    const bool exists = PathFileExistsA(path.c_str()) != 0;
    return off.revert() && exists;
}

bool IsPathMissing(std::string_view t) {
    if (contains(t, ",") || contains(t, "@") || contains(t, "?") || contains(t, "MRUList"))
        return false;
    const std::string c = CleanPath(t);
    if (PathFileExistsA(c.c_str()))
        return false;
    if (IsWow64() && ExistsWithoutRedirection(c))
        return false;
    return true;
}

bool FileExists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace lx::common
