#pragma once
// The editor's "LastKey": the key it opens at, and where it is left. It lives in the current
// user's "Software\Microsoft\Windows\CurrentVersion\Applets\Regedit", which HKEY_CURRENT_USER
// shares between the views.

#include "platform/win32/WinTypes.h"
#include "regedit/RegKeyPath.h"

#include <optional>
#include <string>

namespace lx::regedit {

inline constexpr const char* kRegeditKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit";
inline constexpr const char* kLastKeyValue = "LastKey";

// The text of "LastKey" (UTF-8); nothing when the key or value is absent or not a string.
std::optional<std::string> readLastKeyText();
// Where the editor opens: the path "LastKey" names, or nothing when it is absent or names no
// root (the editor then starts at the Computer node).
std::optional<RegKeyPath> readLastKey();
// Writes "Computer\<full path>" (the key is made when missing). A Win32 error code.
LONG writeLastKey(const RegKeyPath& path);

} // namespace lx::regedit
