#include "backup/ui/BackupRestoreWork.h"

#include "backup/BackupFile.h"
#include "backup/RegistryImport.h"
#include "backup/StoredForm.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/KernelApi.h"

#include <string_view>

namespace lx::backup::ui {

namespace {

std::string_view extensionOf(std::string_view path) {
    const auto dot = path.rfind('.');
    const auto slash = path.find_last_of("\\/:");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
        return {};
    return path.substr(dot);
}

// The two rewrites of the file would otherwise make a failed restore look like a new backup.
void putBackWriteTime(const std::string& path, const WIN32_FILE_ATTRIBUTE_DATA& before) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    SetFileTime(file, &before.ftCreationTime, &before.ftLastAccessTime, &before.ftLastWriteTime);
    CloseHandle(file);
}

RestoreOutcome restoreRegistryBackup(const std::string& path) {
    RestoreOutcome outcome;
    WIN32_FILE_ATTRIBUTE_DATA before{};
    const bool haveTimes = GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &before);
    if (UnstoreBackupFile(path) != 0)
        return outcome; // nothing was rewritten
    outcome.Restored = ImportRegistryFile(path) == 0;
    StoreBackupFile(path);
    if (haveTimes && !outcome.Restored)
        putBackWriteTime(path, before);
    return outcome;
}

RestoreOutcome restoreArchive(const std::string& path) {
    RestoreOutcome outcome;
    TNVLXBackupFile archive;
    archive.SetRestoreFullPath(true);
    archive.OnError = [&outcome](TNVLXBackupFile&, int, const std::string& text) {
        outcome.ArchiveMessages.push_back(text);
    };
    // The repair writes one-part archives; there is no disk to ask for from a worker thread.
    archive.OnNeedDisk = [](TNVLXBackupFile&, WORD, bool& cont) { cont = false; };
    try {
        outcome.Restored = archive.Restore(path);
    } catch (const EBackupFileError& e) {
        outcome.Restored = false;
        outcome.RaisedError = e.what();
    }
    return outcome;
}

} // namespace

RestoreOutcome RestoreBackupWork(const std::string& windowsPath) {
    const std::string_view ext = extensionOf(windowsPath);
    if (ext == ".bck")
        return restoreRegistryBackup(windowsPath);
    if (ext == ".bcr")
        return restoreArchive(windowsPath);
    return {};
}

} // namespace lx::backup::ui
