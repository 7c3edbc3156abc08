#pragma once
// A Windows path taken apart: drive letter and components, with "." and ".." applied, doubled
// separators dropped and '/' read as '\'. Texts are UTF-8 (the A calls convert at the call).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::platform {

struct WinPath {
    char drive = 'C'; // upper case
    std::vector<std::string> components;
    bool trailingSeparator = false; // written with a final '\': must name a folder

    // "C:\a\b" (no trailing separator; "C:\" for the root).
    std::string text() const;
    bool isRoot() const { return components.empty(); }

    // Parses an absolute ("C:\x"), drive-relative ("C:x"), rooted ("\x") or relative ("x")
    // path against `currentDirectory` (an absolute path). "\\?\C:\x" is read as "C:\x". UNC
    // and device paths, and texts with a zero character, give nothing. ".." never climbs above
    // the root, so "C:\..\x" is "C:\x". Trailing dots and spaces of a component are dropped as
    // Windows does, except in the last component when `keepLastAsWritten` (a search pattern).
    static std::optional<WinPath> parse(std::string_view text, const WinPath& currentDirectory,
                                        bool keepLastAsWritten = false);
    static std::optional<WinPath> parse(std::string_view text);
};

// True for a name Windows would refuse to create (reserved characters, control characters).
bool isInvalidFileName(std::string_view name);

} // namespace lx::platform
