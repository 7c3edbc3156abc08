#pragma once
// Parsing a full key name as reg.exe takes it ("HKLM\Software\X" or "HKEY_LOCAL_MACHINE\...").

#include "platform/win32/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace lx::cli {

struct KeyName {
    HKEY root = nullptr;
    std::string rootName; // written in full: "HKEY_LOCAL_MACHINE"
    std::string subKey;   // below the root, without leading or trailing backslashes
    // The name as reg.exe prints it: the full root name and the path as the user wrote it.
    std::string display() const { return subKey.empty() ? rootName : rootName + "\\" + subKey; }
};

std::optional<KeyName> parseKeyName(std::string_view text);

} // namespace lx::cli
