/*
 * Decides what an uninstaller left behind for one row and removes it behind backups. FindLeftovers
 * offers the program's own uninstall key if it still opens. It offers the folder only after a
 * chain of refusals: the folder must exist and lie strictly below a Program Files folder. It must
 * not contain a shared system folder, this application's folder, the backup folder or any place of
 * another still-listed program, and it must hold files. OfferLeftovers asks the user.
 * RemoveLeftovers then makes a restore point, exports the key and archives the folder before
 * deleting anything, and records in the report what stayed.
 */
#include "manager/UninstallLeftovers.h"

#include "Common/PromptService.h"
#include "Common/RootKeys.h"
#include "Common/SharedAppFolder.h"
#include "Common/SharedBackupFolder.h"
#include "Common/SharedKeyTree.h"
#include "Common/SystemDateText.h"
#include "SystemRestore/LXSystemRestore.h"
#include "backup/BackupFile.h"
#include "backup/BackupFileList.h"
#include "backup/RegistryBackupText.h"
#include "backup/StoredForm.h"
#include "backup/WinFileStream.h"
#include "manager/UninstallFolder.h"
#include "platform/registry/Registry.h"
#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/RegistryApi.h"
#include "platform/win32/SystemApi.h"
#include "scan/Repair.h"
#include "scan/RepairLists.h"

#include <algorithm>
#include <set>

namespace lx::manager {

namespace {

using common::PromptButton;
using common::PromptButtons;
using common::PromptIcon;

std::string caption() {
    return std::string(common::kAppCaption);
}

std::string withoutBackslash(std::string path) {
    // Trailing backslashes go, but a path of three characters or fewer is kept whole. So "C:\"
    // keeps its backslash while "C:\App\\" becomes "C:\App".
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

// Full and long form of an existing folder; empty when it is not one.
std::string existingFolder(const std::string& path) {
    if (path.empty())
        return {};
    char full[MAX_PATH * 4] = {};
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // A return of 0 means failure, and a return at least the buffer's size means the buffer was
    // too small. Either gives an empty result.
    if (n == 0 || n >= sizeof full)
        return {};
    const DWORD attributes = GetFileAttributesA(full);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {};
    char longName[MAX_PATH * 4] = {};
    // The long name replaces 8.3 short forms so comparisons with other paths match. When it cannot
    // be had, the full path is used as is.
    const DWORD m = GetLongPathNameA(full, longName, sizeof longName);
    return withoutBackslash(m == 0 || m >= sizeof longName ? std::string(full)
                                                           : std::string(longName, m));
}

std::string expanded(const char* text) {
    char buffer[MAX_PATH * 4] = {};
    const DWORD n = ExpandEnvironmentStringsA(text, buffer, sizeof buffer);
    // ExpandEnvironmentStrings leaves an undefined variable unexpanded with its '%' signs. So any
    // '%' in the result makes the base absent rather than a literal folder name.
    if (n == 0 || n > sizeof buffer || std::string_view(buffer).find('%') != std::string::npos)
        return {};
    return existingFolder(buffer);
}

// `inner` is `outer` or lies below it.
bool isWithin(const std::string& inner, const std::string& outer) {
    if (inner.empty() || outer.empty())
        return false;
    // Both sides end in exactly one backslash before the prefix test. So "C:\App" is within
    // "C:\App" and "C:\App\Sub" is within "C:\App", but "C:\Apple" is not within "C:\App".
    const std::string a = text::asciiUpper(withoutBackslash(inner)) + "\\";
    const std::string b = text::asciiUpper(withoutBackslash(outer)) + "\\";
    return a.rfind(b, 0) == 0;
}

bool keyExists(HKEY root, const std::string& subKey, bool view64) {
    HKEY key = nullptr;
    // Only query access is requested, because the test is whether the key opens in the given view;
    // nothing is read.
    if (RegOpenKeyExA(root, subKey.c_str(), 0, KEY_QUERY_VALUE | (view64 ? KEY_WOW64_64KEY : 0),
                      &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// Paths that show where another program lives.
std::vector<std::string> placesOf(const TUninstallRow& row, const TSystemFolders& folders) {
    std::vector<std::string> places;
    // Empty places are harmless here because isWithin rejects an empty path.
    places.push_back(FindProgramFolder(row.Entry, folders));
    places.push_back(row.Entry.InstallLocation);
    for (const std::string& command :
         {row.Entry.UninstallCommand, row.Entry.ModifyCommand, row.Entry.DisplayIcon}) {
        // Quotes are stripped from each command before its folder part is taken.
        std::string path = command;
        std::erase(path, '"');
        places.push_back(ExtractFilePath(path));
    }
    return places;
}

bool folderHoldsFiles(const std::string& folder) {
    // An empty expansion of the folder's recursive mask means there are no files to archive, so
    // the folder is not offered.
    return !backup::ExpandBackupFileList({folder + "\\*.* /s"}, "", false).empty();
}

} // namespace

TLeftovers FindLeftovers(const TUninstallRow& row, const std::string& programFolder,
                         const std::vector<TUninstallRow>& stillListed) {
    TLeftovers left;
    const std::string& keyName = row.Entry.KeyName;
    // The key name must be a single plain sub-key name, without a backslash or slash and not "."
    // or "..". This keeps the path built below naming one sub-key of the uninstall key.
    if (!keyName.empty() && keyName.find('\\') == std::string::npos &&
        keyName.find('/') == std::string::npos && keyName != "." && keyName != ".." &&
        keyExists(row.Root, std::string(kUninstallKey) + "\\" + keyName, row.View64)) {
        left.KeyPath = row.FullKeyPath();
        left.View64 = row.View64;
    }

    const std::string folder = existingFolder(programFolder);
    // An unfound folder or a drive root, which withoutBackslash leaves at three characters as
    // "C:\", ends the search with at most the key.
    if (folder.empty() || folder.size() <= 3)
        return left;
    bool underProgramFiles = false;
    for (const char* pf : {"%ProgramFiles%", "%ProgramW6432%", "%ProgramFiles(x86)%"}) {
        const std::string base = expanded(pf);
        // The folder must lie below a base, not equal it, so a Program Files folder itself is
        // never offered. An undefined variable gives an empty base and is skipped.
        if (!base.empty() && isWithin(folder, base) &&
            !text::equalsNoCase(folder, withoutBackslash(base)))
            underProgramFiles = true;
    }
    if (!underProgramFiles)
        return left;
    // The test runs the other way here: the folder is dropped when it contains a shared system
    // folder, because deleting it would take that folder with it.
    for (const char* shared : {"%CommonProgramFiles%", "%CommonProgramW6432%",
                               "%CommonProgramFiles(x86)%", "%SystemRoot%", "%windir%"})
        if (const std::string base = expanded(shared); !base.empty() && isWithin(base, folder))
            return left;
    // The same holds for this application's own folder and the backup folder.
    if (isWithin(common::ApplicationFolder(), folder))
        return left;
    try {
        if (isWithin(common::BackupFolderFor(common::BackupFolderSetting()), folder))
            return left;
    } catch (...) {
        return left; // an unreadable setting: the backups may be anywhere
    }
    const TSystemFolders folders = ReadSystemFolders();
    for (const TUninstallRow& other : stillListed) {
        // The program's own row is skipped when it is still listed with the same root, view and
        // key name, so its own places do not block its folder.
        if (other.Root == row.Root && other.View64 == row.View64 &&
            text::equalsNoCase(other.Entry.KeyName, keyName))
            continue;
        // Any place of another listed program inside the folder keeps the folder.
        for (const std::string& place : placesOf(other, folders))
            if (isWithin(place, folder))
                return left;
    }
    // The folder is offered only when it still holds files.
    if (!folderHoldsFiles(folder))
        return left;
    left.Folder = folder;
    return left;
}

std::string LeftoversQuestion(const std::string& programName, const TLeftovers& leftovers) {
    std::string text = "The uninstaller of \"" + programName + "\" has ended, but it left:";
    if (!leftovers.KeyPath.empty())
        text +=
            "\r\n  the registry key " + leftovers.KeyPath + (leftovers.View64 ? " (64-bit)" : "");
    if (!leftovers.Folder.empty())
        text += "\r\n  the folder " + leftovers.Folder;
    text += "\r\n\r\nRemove what is left? A restore point, a registry backup and an archive of "
            "the folder's files are made first.";
    return text;
}

TLeftoverResult RemoveLeftovers(const TLeftovers& leftovers, TLeftoverReport& report,
                                const common::LocalClock& clock) {
    // The report is reset so a caller reusing it sees only this run.
    report = {};
    // A read-only registry stops everything before any restore point or backup is made.
    if (platform::Registry::current() && platform::Registry::current()->readOnly()) {
        common::ShowMessageBox(scan::kRegistryReadOnlyText, caption(), PromptIcon::Error);
        return TLeftoverResult::ReadOnly;
    }
    try {
        systemrestore::TNVLXSystemRestore restore;
        report.RestorePoint = restore.CreateRestorePoint(kLeftoverRestorePointPrefix +
                                                         common::SystemDateTimeText(clock.Now()));
    } catch (...) {
        report.RestorePoint = false;
    }
    // Without a restore point the user chooses whether to go on. Any answer but Yes ends the run
    // with nothing changed.
    if (!report.RestorePoint &&
        common::ShowMessageBox(scan::kRestorePointFailedText, caption(), PromptIcon::Warning,
                               PromptButtons::YesNo) != PromptButton::Yes)
        return TLeftoverResult::RestorePointDeclined;

    const std::string backupFolder = common::GetBackupFolder();
    const scan::BackupFileNames names = scan::NewBackupFileNames(backupFolder, clock.Now());
    const std::string base = WithBackslash(backupFolder);
    auto failed = [&](const std::string& path) {
        common::ShowMessageBox("Error creating backup (\"" + path +
                                   "\") file. Nothing was removed.",
                               caption(), PromptIcon::Error);
        return TLeftoverResult::BackupFailed;
    };

    if (!leftovers.KeyPath.empty()) {
        report.RegistryBackup = base + names.Registry;
        backup::TExportGaps gaps;
        backup::WinFileStream file(report.RegistryBackup, backup::WinFileStream::Mode::Create);
        bool good = file.IsOpen() && backup::BeginBackupFile(&file) == ERROR_SUCCESS;
        // KeyPath is the root name, a backslash, then the sub-key, as FullKeyPath builds it. The
        // text before the first backslash selects the root and the rest is exported.
        const std::size_t cut = leftovers.KeyPath.find('\\');
        if (good)
            good = backup::ExportRegistryKey(
                       &file, leftovers.View64,
                       common::RootKeyFromName(leftovers.KeyPath.substr(0, cut)), "",
                       leftovers.KeyPath.substr(cut + 1), &gaps) == ERROR_SUCCESS;
        // The backup is ended and closed even after a failure. Gaps reported by the export or a
        // failed store also count as failure, and at that point nothing has been deleted.
        backup::EndBackupFile(&file);
        file.Close();
        if (!good || !gaps.Empty() || backup::StoreBackupFile(report.RegistryBackup) != 0)
            return failed(report.RegistryBackup);
    }

    std::vector<std::string> files;
    if (!leftovers.Folder.empty()) {
        report.Archive = base + names.Archive;
        files =
            backup::ExpandBackupFileList({leftovers.Folder + "\\*.* /s"}, report.Archive, false);
        backup::TNVLXBackupFile archive;
        // An empty file list writes no archive and leaves no files to delete. A failed archive
        // ends the run before the key is touched.
        if (!files.empty() && !archive.Backup(files, report.Archive))
            return failed(report.Archive);
    }

    // The key goes only after both backups succeeded. A failed deletion is recorded, and the run
    // goes on to the files.
    if (!leftovers.KeyPath.empty() && !common::DeleteKeyTree(leftovers.KeyPath, leftovers.View64))
        report.NotRemoved.push_back(leftovers.KeyPath);
    // Only what the archive holds goes, then the folders those files leave empty: a folder
    // that was empty before is not in the archive and stays.
    std::set<std::string> emptied;
    for (const std::string& file : files) {
        if (!DeleteFileA(file.c_str())) {
            report.NotRemoved.push_back(file);
            continue;
        }
        // Walks up from each deleted file's folder to the leftover folder itself, collecting each
        // folder on the way. For example, a file in Folder\a\b adds Folder\a\b, Folder\a and
        // Folder.
        for (std::string dir = withoutBackslash(ExtractFilePath(file));
             isWithin(dir, leftovers.Folder); dir = withoutBackslash(ExtractFilePath(dir))) {
            emptied.insert(dir);
            if (text::equalsNoCase(dir, leftovers.Folder))
                break;
        }
    }
    // Deepest first: a folder's path is longer than its parent's.
    std::vector<std::string> dirs(emptied.begin(), emptied.end());
    std::sort(dirs.begin(), dirs.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    for (const std::string& dir : dirs)
        RemoveDirectoryA(dir.c_str());
    // The folder counts as left when it still exists after the removals, whether a file or a
    // sub-folder kept it.
    if (!leftovers.Folder.empty() &&
        GetFileAttributesA(leftovers.Folder.c_str()) != INVALID_FILE_ATTRIBUTES)
        report.NotRemoved.push_back(leftovers.Folder);
    return report.NotRemoved.empty() ? TLeftoverResult::Removed : TLeftoverResult::Partly;
}

bool OfferLeftovers(const std::string& programName, const TLeftovers& leftovers) {
    if (leftovers.Empty())
        return false;
    // No is the default button, so pressing Enter keeps everything.
    if (common::ShowMessageBox(LeftoversQuestion(programName, leftovers), caption(),
                               PromptIcon::Question, PromptButtons::YesNo,
                               PromptButton::No) != PromptButton::Yes)
        return false;
    TLeftoverReport report;
    // The default clock is used here. The report supplies the paths still present for the warning
    // below.
    const TLeftoverResult result = RemoveLeftovers(leftovers, report);
    if (result == TLeftoverResult::Removed) {
        common::ShowMessageBox("What \"" + programName + "\" left behind was removed.", caption(),
                               PromptIcon::Information);
        return true;
    }
    if (result == TLeftoverResult::Partly) {
        std::string text = "Some of what \"" + programName + "\" left behind is still there:";
        for (const std::string& path : report.NotRemoved)
            text += "\r\n" + path;
        common::ShowMessageBox(text, caption(), PromptIcon::Warning);
        return true;
    }
    // ReadOnly, a declined restore point and a failed backup all return false. In each of these
    // cases nothing was deleted.
    return false;
}

} // namespace lx::manager
