#include "Common/PathProbe.h"

#include "Common/NoCaseText.h"
#include "Common/PathCuts.h"
#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/RegistryApi.h"
#include "platform/win32/SystemApi.h"

#include <algorithm>
#include <optional>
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

bool existsAs(const std::string& path, bool fileOnly) {
    if (!fileOnly)
        return PathFileExistsA(path.c_str()) != 0;
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string variable(const char* name) {
    char buf[MAX_PATH + 1] = {};
    const DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    return n == 0 || n > MAX_PATH ? std::string() : std::string(buf, n);
}

// `path` moved from the x86 Program Files folder to the native one, when it lies there.
std::optional<std::string> nativeProgramFilesPath(const std::string& path) {
    // The x86 folder's name ends in "(x86)"; other paths need no look-up of the variables.
    if (!ContainsNoCase(path, "(X86)"))
        return std::nullopt;
    const std::string x86 = variable("ProgramFiles");
    const std::string native = variable("ProgramW6432");
    if (x86.empty() || native.empty() || text::equalsNoCase(x86, native))
        return std::nullopt;
    if (path.size() <= x86.size() || path[x86.size()] != '\\' ||
        !text::equalsNoCase(std::string_view(path).substr(0, x86.size()), x86))
        return std::nullopt;
    return native + path.substr(x86.size());
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// A network path ("\\server\share\...", also "\\.\" device paths) whose share cannot be
// seen: whether its file exists is not known, so it is never called missing.
bool onUnreachableShare(std::string_view t) {
    if (t.size() < 2 || !isSeparator(t[0]) || !isSeparator(t[1]))
        return false;
    const auto separatorFrom = [&](std::size_t from) {
        std::size_t i = from;
        while (i < t.size() && !isSeparator(t[i]))
            ++i;
        return i;
    };
    const std::size_t serverEnd = separatorFrom(2);
    if (serverEnd == 2 || serverEnd >= t.size())
        return true;
    const std::size_t shareEnd = separatorFrom(serverEnd + 1);
    if (shareEnd == serverEnd + 1)
        return true;
    const std::string root = std::string(t.substr(0, shareEnd)) + '\\';
    return PathFileExistsA(root.c_str()) == 0;
}

std::string_view trimmedText(std::string_view t) {
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '"'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '"'))
        t.remove_suffix(1);
    return t;
}

// A drive path names an existing file or folder, or begins with an existing file followed by
// a blank (a program and its arguments, as a command line is read). `tested` is known missing.
bool existsOrRunsProgram(std::string_view t, std::string_view tested = {}) {
    t = trimmedText(t);
    if (onUnreachableShare(t))
        return true;
    if (!StartsWithDrivePath(t))
        return false;
    if (t != tested && ExistsInAnyView(std::string(t), false))
        return true;
    for (std::size_t p = t.find_first_of(" \t"); p != std::string_view::npos;
         p = t.find_first_of(" \t", p + 1))
        if (ExistsInAnyView(std::string(trimmedText(t.substr(0, p))), true))
            return true;
    return false;
}

// The cleaned text `c` names nothing; `t` may still name something that exists: as written
// (a ";" or "[" inside a real name), as an item of a ";" list, or as a program with arguments.
bool somethingExistsWithin(std::string_view t, const std::string& c) {
    const std::string_view whole = trimmedText(t);
    if (existsOrRunsProgram(whole, c))
        return true;
    if (whole.find(';') == std::string_view::npos)
        return false;
    for (std::size_t start = 0; start <= whole.size();) {
        const std::size_t end = std::min(whole.find(';', start), whole.size());
        if (existsOrRunsProgram(whole.substr(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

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

std::string ExpandLongPath(std::string_view t) {
    // The search pattern is the path up to the component; past MAX_PATH the ANSI calls find
    // nothing on Windows, so no search is made there and each value costs linear time.
    std::string result;
    result.reserve(t.size() + 16);
    std::string prefix;
    std::size_t pos = 0;
    if (const auto p = t.find('\\'); p != std::string_view::npos) {
        prefix.assign(t.substr(0, p + 1));
        pos = p + 1;
    }
    result = prefix;
    // Once a component is not found nothing below it can be: the rest stays as written.
    bool searching = true;
    for (;;) {
        const auto p = t.find('\\', pos);
        const bool last = p == std::string_view::npos;
        const std::string_view component = t.substr(pos, last ? std::string_view::npos : p - pos);
        // "." and ".." are kept: the file layer applies them to the names around them, and a
        // search would answer with the name of a different folder.
        const bool plain = component != "." && component != ".." &&
                           component.find_first_of("*?") == std::string_view::npos;
        std::string name;
        if (searching) {
            prefix += component;
            if (plain && !component.empty() && prefix.size() < MAX_PATH) {
                name = foundName(prefix);
                searching = !name.empty();
            } else if (!component.empty() && prefix.size() >= MAX_PATH) {
                searching = false;
            }
        }
        // A component not found (a missing name, a command's arguments) is kept as written,
        // so that the text still names what is missing rather than the folder above it.
        result += name.empty() ? std::string(component) : name;
        if (last)
            return result;
        result += '\\';
        if (searching)
            prefix += '\\';
        pos = p + 1;
    }
}

std::string StandardPreparation(std::string_view text) {
    std::string t(text);
    if (contains(t, "%"))
        t = ExpandEnvText(t);
    if (contains(t, "~"))
        t = ExpandLongPath(t);
    CutArgumentsInPlace(t);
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

bool ExistsInAnyView(const std::string& path, bool fileOnly) {
    if (existsAs(path, fileOnly))
        return true;
    if (!IsWow64())
        return false;
    // The real system folder, which the 32-bit process sees only with redirection off; only a
    // path through a folder named system32 is redirected.
    if (ContainsNoCase(path, "SYSTEM32")) {
        RedirectionOff off;
        if (off.active() && existsAs(path, fileOnly))
            return true;
    }
    // A 64-bit program's entry names its folder with the same variables, which a 32-bit
    // process expands to the x86 Program Files folder.
    const auto native = nativeProgramFilesPath(path);
    return native && existsAs(*native, fileOnly);
}

bool IsPathMissing(std::string_view t) {
    if (contains(t, ",") || contains(t, "@") || contains(t, "?") || contains(t, "MRUList"))
        return false;
    const std::string c = CleanPath(t);
    if (ExistsInAnyView(c, false) || onUnreachableShare(c))
        return false;
    return !somethingExistsWithin(t, c);
}

bool FileExists(const std::string& path) {
    return ExistsInAnyView(path, true);
}

} // namespace lx::common
