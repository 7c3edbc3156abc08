#pragma once
// The rows of the registry backups page: the backup files of the backup folder as the directory
// search reports them.

#include "platform/win32/FileApi.h"
#include "scan/BackupFiles.h"

#include <string>
#include <vector>

namespace lx::backup::ui {

// Read-only, hidden, system, volume, directory and archive; any other flag hides an entry.
inline constexpr DWORD kListedAttributeMask = 0x3F;

// True for an entry the page lists: not "." or "..", no attribute beyond the mask, not a folder,
// and an extension (from the last dot) of exactly ".bck" or ".bcr".
bool IsListedBackupEntry(const WIN32_FIND_DATAA& entry);

// The listed entries of the folder (a Windows path), in the order the search returns them.
std::vector<scan::TBackupRow> ListBackupFolder(const std::string& folder);

} // namespace lx::backup::ui
