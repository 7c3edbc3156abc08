/*
 * Deletes the registry key a search result points at, after a fixed chain of checks: the root is
 * found by name in the target path, the sub-key below it must open for reading, the user must
 * answer Yes, and a backup must be written and stored before the tree is removed. Each stop shows
 * its own message through the prompt service and returns its own outcome. After the delete the key
 * is opened again, and only a key that no longer opens counts as deleted.
 */
#include "tools/SearchDelete.h"

#include "Common/PromptService.h"
#include "Common/RegKeyHandle.h"
#include "Common/RootKeys.h"
#include "Common/SharedBackupFolder.h"
#include "Common/SharedClock.h"
#include "Common/SharedKeyTree.h"
#include "backup/RegistryBackupText.h"
#include "backup/StoredForm.h"
#include "backup/WinFileStream.h"
#include "platform/win32/FileApi.h"
#include "scan/RepairLists.h"

#include <array>

namespace lx::tools {

namespace {

using common::PromptButton;
using common::PromptButtons;
using common::PromptIcon;

// Tested in this order, so "HKEY_CURRENT_CONFIG" is found before "HKEY_CURRENT_USER" could be.
std::array<HKEY, 5> deleteRootOrder() {
    return {HKEY_CLASSES_ROOT, HKEY_CURRENT_CONFIG, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE,
            HKEY_USERS};
}

std::string caption() {
    return std::string(common::kAppCaption);
}

// The repair's file name; a second delete within the same second gets "_2", "_3"... so that no
// backup replaces another.
std::string backupFileName() {
    std::string folder = common::GetBackupFolder();
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    const std::string name = scan::MakeBackupFileNames(common::SystemClock().Now()).Registry;
    // The generated name loses its last four characters and takes ".bck". While that file exists,
    // "_2", "_3" and so on are tried, e.g. stem_2.bck when stem.bck is taken.
    const std::string stem = folder + name.substr(0, name.size() - 4);
    std::string file = stem + ".bck";
    for (int n = 2; GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES; ++n)
        file = stem + "_" + std::to_string(n) + ".bck";
    return file;
}

bool writeBackup(HKEY root, const std::string& subKey, std::string& file) {
    file = backupFileName();
    backup::WinFileStream stream(file, backup::WinFileStream::Mode::Create);
    if (!stream.IsOpen())
        return false;
    // The end marker is written, the stream closed and the file handed to StoreBackupFile even
    // when the header or the export failed. The result is true only if both writes and the store
    // succeeded.
    bool good = backup::BeginBackupFile(&stream) == ERROR_SUCCESS &&
                backup::ExportRegistryKey(&stream, false, root, "", subKey) == ERROR_SUCCESS;
    backup::EndBackupFile(&stream);
    stream.Close();
    return backup::StoreBackupFile(file) == 0 && good;
}

} // namespace

std::string DeleteTargetPath(const search_result& row) {
    // For a key entry the matched name is joined to the row's path with one backslash, e.g.
    // "HKEY_CURRENT_USER\Software" and "App" give "HKEY_CURRENT_USER\Software\App". Any other
    // entry uses the row's path unchanged.
    if (row.entryType != kKeyEntryType)
        return row.path;
    std::string path = row.path;
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return path + row.entryValue;
}

DeleteOutcome DeleteSearchResult(const search_result& row, std::string* backupFile) {
    const std::string target = DeleteTargetPath(row);
    HKEY root = nullptr;
    std::string rootName;
    std::string::size_type at = std::string::npos;
    for (HKEY candidate : deleteRootOrder()) {
        rootName = common::RootKeyName(candidate);
        // The root name may occur anywhere in the target, not only at its start; the first root in
        // the order that matches wins.
        at = target.find(rootName);
        if (at != std::string::npos) {
            root = candidate;
            break;
        }
    }
    if (!root) {
        common::ShowMessageBox(kDeleteErrorText, caption(), PromptIcon::Error);
        return DeleteOutcome::UnknownRoot;
    }
    // The path below the root, without its leading backslash.
    std::string subKey = target.substr(at + rootName.size());
    while (!subKey.empty() && subKey.front() == '\\')
        subKey.erase(0, 1);
    while (!subKey.empty() && subKey.back() == '\\')
        subKey.pop_back();
    // A bare root has nothing below it to delete, so it is reported the same way as an unknown
    // root.
    if (subKey.empty()) {
        common::ShowMessageBox(kDeleteErrorText, caption(), PromptIcon::Error);
        return DeleteOutcome::UnknownRoot;
    }
    if (!common::RegKeyHandle(root, subKey, KEY_READ)) {
        common::ShowMessageBox(kKeyMissingText, caption(), PromptIcon::Error);
        return DeleteOutcome::KeyMissing;
    }
    if (common::ShowMessageBox(kDeleteConfirmText, caption(), PromptIcon::Question,
                               PromptButtons::YesNo) != PromptButton::Yes)
        return DeleteOutcome::Declined;
    std::string file;
    if (!writeBackup(root, subKey, file)) {
        common::ShowMessageBox(kDeleteBackupFailedText, caption(), PromptIcon::Error);
        return DeleteOutcome::BackupFailed;
    }
    // The caller's string is set only once the backup exists, so it always names a file that was
    // written.
    if (backupFile)
        *backupFile = file;
    common::DeleteKeyTree(rootName + "\\" + subKey, false);
    // A key that still opens for reading after DeleteKeyTree means the removal did not take
    // effect.
    if (common::RegKeyHandle(root, subKey, KEY_READ)) {
        common::ShowMessageBox(kDeleteErrorText, caption(), PromptIcon::Error);
        return DeleteOutcome::DeleteFailed;
    }
    return DeleteOutcome::Deleted;
}

} // namespace lx::tools
