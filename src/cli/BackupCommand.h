#pragma once
// "backup list | restore FILE | delete FILE": the registry backups in the backup folder. FILE is
// a name in the backup folder or a Windows path. Exit code 0, 1 when the restore or delete
// failed, 2 on a usage error.

#include "cli/Console.h"

#include <string>
#include <vector>

namespace lx::cli {

int runBackup(const std::vector<std::string>& args, Console& io);

} // namespace lx::cli
