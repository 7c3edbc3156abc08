#include "Common/SharedBackupFolder.h"

#include "Common/RegistryScanSettings.h"
#include "Common/SharedAppFolder.h"
#include "platform/registry/TRegistry.h"
#include "platform/win32/FileApi.h"

namespace lx::common {

namespace {

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    path += name;
    return path;
}

} // namespace

std::string BackupFolderSetting() {
    platform::TRegistry reg;
    if (!reg.OpenKey(std::string("\\") + kOptionsKey, false))
        return {};
    return reg.ReadString("backup_folder");
}

std::string BackupFolderFor(std::string_view setting) {
    if (!setting.empty())
        return std::string(setting);
    return ApplicationFile(kBackupFolderName);
}

void EnsureBackupFolders(std::string_view folder) {
    const std::string base = BackupFolderFor(folder);
    CreateDirectoryA(base.c_str(), nullptr);
    for (std::string_view sub : kBackupSubFolders)
        CreateDirectoryA(joinPath(base, sub).c_str(), nullptr);
}

std::string GetBackupFolder() {
    const std::string folder = BackupFolderFor(BackupFolderSetting());
    EnsureBackupFolders(folder);
    return folder;
}

} // namespace lx::common
