#pragma once
// The backup folder: the setting "backup_folder", or "Backup" in the application folder, with
// its sub-folders "AllUsers", "Bho" and "CurUser". Paths are Windows paths (ANSI).

#include <string>
#include <string_view>

namespace lx::common {

inline constexpr std::string_view kBackupFolderName = "Backup";
inline constexpr std::string_view kBackupSubFolders[] = {"AllUsers", "Bho", "CurUser"};

// The setting "backup_folder" of the current user's options (empty when absent). A value that
// is not a string fails with the registry's ERegistryException, as the settings store does.
std::string BackupFolderSetting();

// The backup folder for a setting text: the text itself, or "Backup" in the application folder
// when it is empty.
std::string BackupFolderFor(std::string_view setting);

// Makes the folder (BackupFolderFor) and then its three sub-folders where they are missing.
// Each creation makes one level only, so nothing is made below a missing parent; failures are
// ignored.
void EnsureBackupFolders(std::string_view folder);

// The backup folder of the current setting, after EnsureBackupFolders on it.
std::string GetBackupFolder();

} // namespace lx::common
