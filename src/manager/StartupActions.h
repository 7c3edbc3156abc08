#pragma once
// What the startup manager does to one entry: disable (moved where Windows does not look at
// log-on), enable (moved back), remove, and add a Run entry. Registry entries move between a
// Run-type key and its "Disabled" sub-key in the view they were found in; shortcuts move between
// the Startup folders and the backup folder's "AllUsers" and "CurUser". Nothing asks the user
// here; the page and the command line do.

#include "manager/StartupInfo.h"

#include <optional>
#include <string>

namespace lx::manager {

struct StartupFolders {
    std::string CommonStartup;
    std::string UserStartup;
    std::string DisabledRoot; // the backup folder, with its trailing backslash
};

// The machine's folders now (the backup folder is made when missing).
StartupFolders CurrentStartupFolders();

// True when the entry moved; the record then names its new place and state. A failure (a
// registry error, a shortcut outside the folders, a shortcut whose name the destination holds
// already) changes nothing.
bool DisableStartupEntry(file_reg_info& record, const StartupFolders& folders);
bool EnableStartupEntry(file_reg_info& record, const StartupFolders& folders);

enum class RemoveOutcome { Removed, BackupFailed, Failed };

// A registry entry is written into a registry backup (".bck" in the backup folder, the repair's
// kind of file) before its value is deleted; without that backup nothing is deleted.
// A shortcut's file is first archived (".bcr", restorable from the backups page); without that
// archive it stays. `backupFile` receives the backup's Windows path.
RemoveOutcome RemoveStartupEntry(file_reg_info& record, std::string* backupFile = nullptr);

enum class AddOutcome { Added, Exists, Failed };

// Writes `target` as the string value `name` of the Run key of the machine (allUsers) or the
// user, which must exist. `view64` unset: the 64-bit view when the system is 64-bit Windows.
AddOutcome AddStartupProgram(const std::string& name, const std::string& target, bool allUsers,
                             std::optional<bool> view64 = std::nullopt);

inline constexpr const char* kProgramExistsText = "Program already exists";
inline constexpr const char* kRemoveBackupFailedText =
    "The backup of the startup entry could not be written; nothing was removed";

} // namespace lx::manager
