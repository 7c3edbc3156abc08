#pragma once
// The shell link (.lnk) file format: what a link holds, its writer and its reader. Texts are
// UTF-8; single-byte fields of a file are in the machine's ANSI code page.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lx::platform {

struct ShellLinkData {
    // The target's full Windows path ("C:\Program Files\Demo\tray.exe"); empty for none.
    std::string TargetPath;
    // Which records name the target: the ID list and the link info's local base path.
    bool WriteIdList = true;
    bool WriteLinkInfo = true;
    // The target relative to the link's folder (".\tray.exe"); empty for none.
    std::string RelativePath;
    std::string WorkingDirectory;
    std::string Arguments;
    std::string Description;
    std::string IconLocation;
    int IconIndex = 0;
    // The target with environment variables ("%ProgramFiles%\Demo\tray.exe"); empty for none.
    std::string EnvironmentTarget;
    std::uint32_t FileSize = 0;
    std::uint64_t FileTime = 0;
    std::uint32_t FileAttributes = 0x20;
};

// The bytes of a link file holding `link`.
std::string ShellLinkFileBytes(const ShellLinkData& link);

// What a link file holds: TargetPath from the link info's local base path and common path
// suffix (the Unicode forms when present), else from the target ID list. Null for bytes that
// are not a whole link file.
std::optional<ShellLinkData> ParseShellLink(std::string_view bytes);

// The file-system path an ID list names: a "My Computer" item, a drive item and file entry
// items (long names from their 0xBEEF0004 extension when present). Empty when the list is
// malformed or names something other than a path on a drive. `idList` is the list's items
// without the leading size field, up to and including the terminating zero item.
std::optional<std::string> PathFromIdList(std::string_view idList);

} // namespace lx::platform
