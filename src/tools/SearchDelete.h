#pragma once
// "Delete Key" on a search result. A key match deletes the matched key itself (its row's path
// names the key that contains it); a value match deletes the key that holds the value. Before
// anything is deleted the key is exported into a registry backup (".bck") in the backup folder,
// the same kind of file the repair writes, so the backups page can bring it back.

#include "tools/RegistrySearch.h"

#include <string>

namespace lx::tools {

inline constexpr const char* kDeleteErrorText = "Error deleting selected key";
inline constexpr const char* kKeyMissingText = "Key does not exist";
inline constexpr const char* kDeleteConfirmText =
    "OK to delete this registry key and lose all values/ data under it?";
inline constexpr const char* kDeleteBackupFailedText =
    "The registry backup of the key could not be written; nothing was deleted";

// DeleteFailed: the backup was written but the key is still there (it may grant less access);
// the user is told with "Error deleting selected key".
enum class DeleteOutcome { UnknownRoot, KeyMissing, Declined, BackupFailed, DeleteFailed, Deleted };

// The full path of the key "Delete Key" acts on: for a key match the row's path and the matched
// key's name, for a value match the row's path.
std::string DeleteTargetPath(const search_result& row);

// Asks, backs up and deletes through the prompt service. `backupFile` receives the Windows path
// of the backup written.
DeleteOutcome DeleteSearchResult(const search_result& row, std::string* backupFile = nullptr);

} // namespace lx::tools
