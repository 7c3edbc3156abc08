#pragma once
// Saving the backup folder the user chose: the settings page's "Apply" and the command line's
// "settings set backup_folder" both go through here.

#include "shell/LXSettings.h"

#include <string>
#include <string_view>

namespace lx::shell {

// Refuses a folder that does not exist or cannot be written (the message names it, nothing is
// written). Otherwise writes "backup_folder" and makes the backup sub-folders: in the folder
// itself when its name holds "Backup", else in "<folder>\Backup". The empty text writes the
// empty setting (the application folder's "Backup"). Empty on success.
std::string SaveBackupFolder(TNVLXSettings& settings, std::string_view folder);

} // namespace lx::shell
