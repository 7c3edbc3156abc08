#include "shell/BackupFolderSave.h"

#include "Common/SharedBackupFolder.h"
#include "shell/FolderCheck.h"

namespace lx::shell {

std::string SaveBackupFolder(TNVLXSettings& settings, std::string_view folder) {
    if (folder.empty()) {
        settings.WriteBackupFolder({});
        return {};
    }
    if (std::string problem = FolderProblem(folder); !problem.empty())
        return problem;
    const std::string text(folder);
    settings.WriteBackupFolder(text);
    if (text.find("Backup") != std::string::npos)
        common::EnsureBackupFolders(text);
    else
        common::EnsureBackupFolders(text.back() == '\\' ? text + "Backup" : text + "\\Backup");
    return {};
}

} // namespace lx::shell
