#include "backup/ui/BackupRestoreWork.h"

#include "backup/BackupFile.h"
#include "backup/RegistryImport.h"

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

// The file is read and turned back from its stored form in memory: it is never rewritten, so
// nothing that happens during the import can leave a backup that no longer restores.
RestoreOutcome restoreRegistryBackup(const std::string& path) {
    RestoreOutcome outcome;
    outcome.Restored = ImportBackupFile(path) == 0;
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
        outcome.NotRestored = archive.NotRestored();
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
