#pragma once
// The registry backups page's engine: the backup files in the backup folder, restoring one into
// the registry or onto the disk, deleting one, and the list's sort order.

#include "Common/SharedClock.h"

#include <string>
#include <string_view>
#include <vector>

namespace lx::backup {

inline constexpr const char* kRestoreFailedText =
    "An error has occurred while trying to access registry backup files";

struct TBackupRow {
    std::string Path; // the file name, without folder
    std::string Date; // last write, as the system writes dates and times
    std::string Info; // "Registry", "System Files", both or neither
    common::LocalTime Time{};
};

// kRestoreFailedText, followed by the files an archive could not write back, one a line.
std::string RestoreFailedText(const std::vector<std::string>& notRestored);

// "Registry" for a name containing ".bck", "System Files" for one containing ".bcr" (both,
// joined by a blank, for a name that contains both).
std::string BackupInfoText(std::string_view name);

// The files of the folder whose extension is exactly ".bck" or ".bcr" and whose attributes
// hold nothing beyond mask 0x3F, in the order the file system returns them.
std::vector<TBackupRow> ListBackupFiles(const std::string& folder);

// Restores the file (a Windows path): a ".bck" is imported into the registry (the file is left
// as it was), a ".bcr" is unpacked to the paths its entries were stored under. On success the
// backup file is deleted. On failure the error is shown (the archive's own text for a damaged
// archive, else kRestoreFailedText) and the file stays.
bool RestoreBackupFile(const std::string& windowsPath);

// Deletes the backup file; false when it could not be deleted.
bool DeleteBackupFile(const std::string& windowsPath);

// The page's sort state, shared by every instance: a click on the last sorted column flips the
// direction, a click on another column takes it and keeps the direction.
struct TBackupSortState {
    int Column = 0;
    bool Ascending = false;
    void Click(int column);
};
// Sorts by the column's text (0 Path, 1 Date, 2 Info), ignoring case.
void SortBackupRows(std::vector<TBackupRow>& rows, int column, bool ascending);

} // namespace lx::backup
