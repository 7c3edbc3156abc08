#pragma once
// One installed program as its uninstall key describes it, and the texts the uninstall list
// shows for it. Values of the wrong type are skipped (the field stays empty or 0); every text
// field holds at most 255 bytes.

#include "Common/SharedClock.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lx::manager {

inline constexpr const char* kUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
inline constexpr std::size_t kEntryTextLimit = 255;

struct TUninstallEntry {
    std::string KeyName;
    std::string UninstallCommand;
    std::string InstallLocation;
    std::string DisplayName;
    std::string ModifyCommand;
    std::string DisplayVersion;
    std::string DisplayIcon;
    std::string Publisher;
    std::string Readme;
    std::string Comments;
    std::string Contact;
    std::string HelpLink;
    std::int64_t EstimatedSize = 0; // bytes
    std::int64_t KeyWritten = 0;    // FILETIME of the key's last write (UTC); 0 when unknown
    std::optional<common::LocalTime> InstallDate;
    std::string WebAddress;
};

// The text cut to `kEntryTextLimit` bytes, never inside a UTF-8 sequence.
std::string CutEntryText(std::string text);

// "InstallDate" read as yyyymmdd: only a text of exactly 8 characters that makes a real date.
std::optional<common::LocalTime> ParseInstallDate(std::string_view text);

// Size text: up to 1024 bytes "<n> B"; otherwise divided by 1024 until at most 1024 and rounded,
// with thousands separators and "KB", "MB", "GB" or "TB" (nothing after five divisions).
std::string SizeText(std::int64_t bytes);

// Reads the entry of the open program key (`key` needs KEY_QUERY_VALUE).
TUninstallEntry ReadUninstallEntry(HKEY key, const std::string& keyName);

} // namespace lx::manager
