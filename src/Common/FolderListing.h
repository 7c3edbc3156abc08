#pragma once
// Listing the backup folder as the pages do: a directory search through the machine's file
// calls, keeping files with one of the wanted extensions and no attribute beyond mask 0x3F.

#include "Common/SharedClock.h"
#include "platform/win32/FileApi.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace lx::common {

// Read-only, hidden, system, volume, directory and archive; any other flag hides an entry.
inline constexpr DWORD kListedAttributeMask = 0x3F;

// Not "." or "..", no attribute beyond the mask, not a folder (a folder named like a backup can
// be neither restored nor deleted as a file), and an extension (from the last dot) exactly one of
// `extensions` (case counts).
bool IsListedFolderEntry(const WIN32_FIND_DATAA& entry,
                         std::initializer_list<std::string_view> extensions);

// The listed entries of the folder (a Windows path), in the order the search returns them.
std::vector<WIN32_FIND_DATAA> ListFolderEntries(const std::string& folder,
                                                std::initializer_list<std::string_view> extensions);

// A file time (UTC) as the user's local time.
LocalTime LocalTimeOfFileTime(const FILETIME& utc);

} // namespace lx::common
