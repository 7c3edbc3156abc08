/*
 * Carries out the startup manager's changes to one entry and keeps the file_reg_info record in
 * step with where the entry now lives. A registry entry moves by copying a value's type and data
 * into the target key and then deleting the source; if that delete fails, the copy is rolled back.
 * A shortcut moves with one file rename that refuses to overwrite a file already there. Removal
 * first writes a backup in the backup folder and deletes the entry only once that backup succeeds.
 * The enable and disable calls take the folders that CurrentStartupFolders returns.
 */
#include "manager/StartupActions.h"

#include "Common/RegKeyHandle.h"
#include "Common/SharedBackupFolder.h"
#include "Common/SharedClock.h"
#include "backup/BackupFile.h"
#include "backup/RegistryBackupText.h"
#include "backup/StoredForm.h"
#include "backup/WinFileStream.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/RegistryApi.h"
#include "platform/win32/SystemApi.h"
#include "scan/RepairLists.h"

#include <vector>

namespace lx::manager {

namespace {

// The only flag this adds is the 64-bit view; false leaves the access mask as it is, so the
// process's default view is used.
REGSAM view(bool wow64) {
    return wow64 ? KEY_WOW64_64KEY : 0;
}

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

struct ValueData {
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
};

// Two queries: the first asks only for the type and the size, and the second reads the data into a
// buffer of that size. The final resize keeps the size that the second call reported.
std::optional<ValueData> readValue(HKEY key, const std::string& name) {
    ValueData v;
    DWORD size = 0;
    if (RegQueryValueExA(key, name.c_str(), nullptr, &v.type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    v.bytes.resize(size);
    if (RegQueryValueExA(key, name.c_str(), nullptr, &v.type, v.bytes.data(), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    v.bytes.resize(size);
    return v;
}

// Moves value `name` from `from` to `to` (its data and type unchanged); on any failure both
// keys are as they were.
bool moveValue(HKEY from, HKEY to, const std::string& name) {
    const auto value = readValue(from, name);
    if (!value)
        return false;
    // The target's current value, if it has one, is kept so that a failed delete from the source
    // can put it back.
    const auto previous = readValue(to, name);
    if (RegSetValueExA(to, name.c_str(), 0, value->type, value->bytes.data(),
                       static_cast<DWORD>(value->bytes.size())) != ERROR_SUCCESS)
        return false;
    if (RegDeleteValueA(from, name.c_str()) == ERROR_SUCCESS)
        return true;
    // The source delete failed, so the copy is undone: either the old target value is written back
    // or the new one is deleted, which leaves both keys as they were.
    if (previous)
        RegSetValueExA(to, name.c_str(), 0, previous->type, previous->bytes.data(),
                       static_cast<DWORD>(previous->bytes.size()));
    else
        RegDeleteValueA(to, name.c_str());
    return false;
}

bool contains(const std::string& text, const std::string& part) {
    // An empty part never matches, so a Startup folder whose lookup failed cannot claim every
    // path.
    return !part.empty() && text.find(part) != std::string::npos;
}

bool moveShortcut(file_reg_info& record, const std::string& destinationFolder, bool enabled) {
    // The destination is the folder, a backslash and the record's name: folder C:\B and name App
    // give C:\B\App.lnk.
    const std::string destination = withSlash(destinationFolder) + record.Name + ".lnk";
    // A shortcut of that name there already stays where it is: the move never replaces it.
    if (GetFileAttributesA(destination.c_str()) != INVALID_FILE_ATTRIBUTES)
        return false;
    if (!MoveFileA(record.FilePath.c_str(), destination.c_str()))
        return false;
    // The record changes only after the file has really moved.
    record.FilePath = destination;
    record.Enabled = enabled;
    return true;
}

// Sets `folder` to the backup folder with a trailing backslash and returns backup file names
// stamped with the current time.
scan::BackupFileNames newBackupNames(std::string& folder) {
    folder = withSlash(common::GetBackupFolder());
    return scan::NewBackupFileNames(folder, common::SystemClock().Now());
}

bool writeValueBackup(const file_reg_info& record, std::string& file) {
    std::string folder;
    const std::string name = newBackupNames(folder).Registry;
    file = folder + name;
    bool good = false;
    {
        backup::WinFileStream stream(file, backup::WinFileStream::Mode::Create);
        if (!stream.IsOpen())
            return false;
        good = backup::BeginBackupFile(&stream) == ERROR_SUCCESS &&
               backup::ExportRegistryValue(&stream, record.Wow64, record.Root, record.KeyPath,
                                           record.Name) == ERROR_SUCCESS;
        backup::EndBackupFile(&stream);
        stream.Close();
    }
    // StoreBackupFile runs even when the export failed, because its call comes first in the
    // expression; either failure deletes the partly written file.
    good = backup::StoreBackupFile(file) == 0 && good;
    if (!good)
        DeleteFileA(file.c_str());
    return good;
}

// The shortcut file goes into an archive (".bcr") the backups page can restore.
bool writeShortcutArchive(const file_reg_info& record, std::string& file) {
    std::string folder;
    const std::string name = newBackupNames(folder).Archive;
    file = folder + name;
    backup::TNVLXBackupFile archive;
    // If the archive cannot be written, the unfinished archive file is deleted and the shortcut
    // itself stays untouched.
    if (archive.Backup({record.FilePath}, file))
        return true;
    DeleteFileA(file.c_str());
    return false;
}

} // namespace

StartupFolders CurrentStartupFolders() {
    StartupFolders folders;
    char path[MAX_PATH + 1] = {};
    if (SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_STARTUP, FALSE))
        folders.CommonStartup = path;
    // The buffer is cleared between the two lookups, so a failed second lookup leaves UserStartup
    // empty instead of holding the common folder's path.
    path[0] = '\0';
    if (SHGetSpecialFolderPathA(nullptr, path, CSIDL_STARTUP, FALSE))
        folders.UserStartup = path;
    folders.DisabledRoot = withSlash(common::GetBackupFolder());
    return folders;
}

bool DisableStartupEntry(file_reg_info& record, const StartupFolders& folders) {
    // Only an enabled entry that has not been removed can be disabled; any other entry returns
    // false and its record is untouched.
    if (!record.Enabled || record.Removed)
        return false;
    if (record.IsRegistry) {
        const common::RegKeyHandle from(record.Root, record.KeyPath,
                                        KEY_QUERY_VALUE | KEY_SET_VALUE | view(record.Wow64));
        if (!from)
            return false;
        HKEY to = nullptr;
        const std::string disabled = record.KeyPath + "\\" + std::string(kDisabledSubKey);
        // The "Disabled" sub-key is created if it is missing, in the same registry view as the
        // source key.
        if (RegCreateKeyExA(record.Root, disabled.c_str(), 0, nullptr, 0,
                            KEY_QUERY_VALUE | KEY_SET_VALUE | view(record.Wow64), nullptr, &to,
                            nullptr) != ERROR_SUCCESS)
            return false;
        const bool moved = moveValue(from.get(), to, record.Name);
        RegCloseKey(to);
        if (!moved)
            return false;
        // The record now points at the sub-key: "...\Run" becomes "...\Run\Disabled".
        record.KeyPath = disabled;
        record.Enabled = false;
        return true;
    }
    // The common Startup folder is tested first; its shortcuts move to the all-users sub-folder of
    // the backup folder.
    if (contains(record.FilePath, folders.CommonStartup))
        return moveShortcut(record, folders.DisabledRoot + std::string(kAllUsersFolder), false);
    if (contains(record.FilePath, folders.UserStartup))
        return moveShortcut(record, folders.DisabledRoot + std::string(kCurUserFolder), false);
    return false;
}

bool EnableStartupEntry(file_reg_info& record, const StartupFolders& folders) {
    if (record.Enabled || record.Removed)
        return false;
    if (record.IsRegistry) {
        // The parent key is the path up to its last backslash, so "...\Run\Disabled" gives
        // "...\Run". A path with no backslash cannot be enabled.
        const auto cut = record.KeyPath.rfind('\\');
        if (cut == std::string::npos)
            return false;
        const std::string parent = record.KeyPath.substr(0, cut);
        const common::RegKeyHandle from(record.Root, record.KeyPath,
                                        KEY_QUERY_VALUE | KEY_SET_VALUE | view(record.Wow64));
        // Unlike disabling, this opens the parent key without creating it, so the parent must
        // still exist.
        const common::RegKeyHandle to(record.Root, parent,
                                      KEY_QUERY_VALUE | KEY_SET_VALUE | view(record.Wow64));
        if (!from || !to || !moveValue(from.get(), to.get(), record.Name))
            return false;
        record.KeyPath = parent;
        record.Enabled = true;
        return true;
    }
    // A disabled shortcut is recognised by the sub-folder name appearing anywhere in its path.
    if (record.FilePath.find(kAllUsersFolder) != std::string::npos)
        return moveShortcut(record, folders.CommonStartup, true);
    if (record.FilePath.find(kCurUserFolder) != std::string::npos)
        return moveShortcut(record, folders.UserStartup, true);
    return false;
}

RemoveOutcome RemoveStartupEntry(file_reg_info& record, std::string* backupFile) {
    // A removed entry stays removed: calling again fails without touching anything.
    if (record.Removed)
        return RemoveOutcome::Failed;
    if (!record.IsRegistry) {
        std::string file;
        if (!writeShortcutArchive(record, file))
            return RemoveOutcome::BackupFailed;
        // The backup's path is reported as soon as the backup exists, even if the delete that
        // follows then fails.
        if (backupFile)
            *backupFile = file;
        if (!DeleteFileA(record.FilePath.c_str()))
            return RemoveOutcome::Failed;
        record.Removed = true;
        return RemoveOutcome::Removed;
    }
    const common::RegKeyHandle key(record.Root, record.KeyPath,
                                   KEY_QUERY_VALUE | KEY_SET_VALUE | view(record.Wow64));
    // The value must still be readable before any backup of it is written.
    if (!key || !readValue(key.get(), record.Name))
        return RemoveOutcome::Failed;
    std::string file;
    if (!writeValueBackup(record, file))
        return RemoveOutcome::BackupFailed;
    if (backupFile)
        *backupFile = file;
    if (RegDeleteValueA(key.get(), record.Name.c_str()) != ERROR_SUCCESS)
        return RemoveOutcome::Failed;
    record.Removed = true;
    return RemoveOutcome::Removed;
}

AddOutcome AddStartupProgram(const std::string& name, const std::string& target, bool allUsers,
                             std::optional<bool> view64) {
    const bool native = view64.value_or(IsWow64());
    const HKEY root = allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const common::RegKeyHandle key(root, std::string(kRunKey),
                                   KEY_QUERY_VALUE | KEY_SET_VALUE | view(native));
    if (!key)
        return AddOutcome::Failed;
    // Any existing value with that name, whatever its type, counts as Exists and is left
    // unchanged.
    if (RegQueryValueExA(key.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
        ERROR_SUCCESS)
        return AddOutcome::Exists;
    const std::string data = target;
    // The byte count includes the terminating NUL of the string.
    if (RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>(data.size() + 1)) != ERROR_SUCCESS)
        return AddOutcome::Failed;
    return AddOutcome::Added;
}

} // namespace lx::manager
