#pragma once
// What an uninstaller left behind, and removing it safely. Only two things are ever offered: the
// program's own uninstall key (when it is still there) and its program folder (when it is still
// there, sits below a Program Files folder, and is neither that folder, the Windows folder, a
// drive root, nor a folder holding this program's own folder, its backups or another listed
// program). Before anything goes, a restore point is made (the user may go on without one), the
// key is exported into a registry backup (".bck") and the folder's files are archived (".bcr");
// when a backup fails or could not hold everything, nothing is deleted. Only the files the
// archive holds are deleted, then the folders left empty.

#include "Common/SharedClock.h"
#include "manager/UninstallList.h"

#include <string>
#include <vector>

namespace lx::manager {

inline constexpr const char* kLeftoverRestorePointPrefix = "Lumivex automatic restore point ";

struct TLeftovers {
    std::string KeyPath; // full key path; empty when the key is gone or not offered
    bool View64 = false;
    std::string Folder; // Windows path without a trailing backslash; empty when not offered
    bool Empty() const { return KeyPath.empty() && Folder.empty(); }
};

// What is left of `row` (as it was listed before its command ran), whose program folder was
// `programFolder`. `stillListed` are the rows listed after the run; a folder that holds the
// folder, command or key of one of them (other than the program itself) is not offered.
TLeftovers FindLeftovers(const TUninstallRow& row, const std::string& programFolder,
                         const std::vector<TUninstallRow>& stillListed);

// The question naming what would be removed.
std::string LeftoversQuestion(const std::string& programName, const TLeftovers& leftovers);

enum class TLeftoverResult {
    Removed,              // everything offered is gone
    Partly,               // some files or folders could not be deleted (named in NotRemoved)
    ReadOnly,             // the registry cannot be changed now: nothing made, nothing deleted
    RestorePointDeclined, // no restore point and the user did not go on
    BackupFailed,         // a backup could not be written or could not hold everything
};

struct TLeftoverReport {
    std::string RegistryBackup; // Windows paths of the backups written
    std::string Archive;
    bool RestorePoint = false;
    std::vector<std::string> NotRemoved;
};

// Makes the restore point and the backups, then deletes. Messages go through the prompt service.
TLeftoverResult RemoveLeftovers(const TLeftovers& leftovers, TLeftoverReport& report,
                                const common::LocalClock& clock = common::SystemClock());

// Asks (Yes/No) and removes; the outcome is shown. True when something was removed.
bool OfferLeftovers(const std::string& programName, const TLeftovers& leftovers);

} // namespace lx::manager
