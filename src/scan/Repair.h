#pragma once
// The "Fix Errors" action: confirmation, restore point, registry backup (".bck") and archive of
// the configuration files (".bcr"), and, only when both backups were written, the deletions on
// one worker thread. Works on the process-wide problem list; the page copies its ticks into the
// skip flags before it calls FixErrors. Messages go through the prompt service.

#include "Common/NotifyDispatcher.h"
#include "Common/ProblemList.h"
#include "Common/SharedClock.h"
#include "Common/StatFile.h"
#include "backup/RegistryBackupText.h"
#include "scan/RepairLists.h"
#include "scan/RepairProgress.h"
#include "scan/ScanLog.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace lx::scan {

inline constexpr const char* kFixConfirmText = "Fix selected errors?";
inline constexpr const char* kNothingSelectedText = "No error select for fixing";
inline constexpr const char* kRestorePointPrefix = "Lumivex automatic restore point ";
inline constexpr const char* kRegistryReadOnlyText =
    "The registry cannot be changed now: Wine is using this prefix or its files are read-only. "
    "Nothing was fixed.";
inline constexpr const char* kRestorePointFailedText =
    "Restore point couldn't be created. Do you want to contine anyway?";
// Followed by what went wrong.
inline constexpr const char* kRepairStoppedText = "The repair stopped on an error: ";

struct TRepairSettings {
    ScanLog Log;
    // Ticked rows of the section list.
    int OverallMax = 0;
    // After a scheduled scan the selection is the result table's: true when a row is checked.
    // Empty: the problem list's skip flags decide.
    std::function<bool()> ResultTableSelection;
    // Runs the dialog calls on the user-interface thread; null runs them on the worker.
    std::shared_ptr<common::NotifyDispatcher> Dispatcher;
    // May be null.
    TRepairProgress* Progress = nullptr;
    const common::LocalClock* Clock = &common::SystemClock();
    // Repairs one problem; null: RepairProblem.
    std::function<bool(const common::TNVLXRegProblem&, const common::StatFile&)> RepairStep;
};

enum class TRepairOutcome {
    ReadOnly,             // the registry cannot be changed: nothing asked, nothing made
    Declined,             // "Fix selected errors?" not answered Yes
    NothingSelected,      // nothing ticked
    RestorePointDeclined, // no restore point and the user did not go on
    NothingToBackUp,      // both lists empty
    BackupFailed,         // a backup could not be written; nothing deleted
    Started,              // the repair thread runs
};

class TNVLXRepair {
public:
    explicit TNVLXRepair(TRepairSettings settings);
    // Waits for a running repair.
    ~TNVLXRepair();
    TNVLXRepair(const TNVLXRepair&) = delete;
    TNVLXRepair& operator=(const TNVLXRepair&) = delete;

    // On the user-interface thread. A repair still running is waited for first.
    TRepairOutcome FixErrors();
    // On the user-interface thread: handles the dialog calls until the repair thread has ended.
    void Wait();
    bool Running() const { return running_; }

    // Full Windows paths of the last attempt's backup files (empty before one was named).
    const std::string& RegistryBackupPath() const { return registryPath_; }
    const std::string& ArchivePath() const { return archivePath_; }
    // Whether the last attempt got a restore point.
    bool RestorePointCreated() const { return restorePoint_; }
    // What the last repair did; complete once Running() is false.
    const TRepairTally& Tally() const { return tally_; }
    // The keys and values the last registry backup left out.
    const backup::TExportGaps& BackupGaps() const { return gaps_; }

private:
    bool createRestorePoint();
    bool writeRegistryBackup(const RepairLists& lists);
    bool writeArchive(const RepairLists& lists);
    // Marks the selected problems the backup cannot bring back and tells the user about them.
    void findUnheld();
    void ui(const std::function<void()>& call);
    void body();
    void finish(common::ProblemList& problems, TRepairProgress* progress);
    // An error ended the repair early: tells the user and ends it as a failure.
    void stopOnError(const std::string& what);

    TRepairSettings settings_;
    std::string registryPath_;
    std::string archivePath_;
    bool restorePoint_ = false;
    backup::TExportGaps gaps_;
    // Per problem index: the backup holds what its repair deletes.
    std::vector<bool> held_;
    TRepairTally tally_;
    std::atomic<bool> running_{false};
    std::thread worker_;
};

} // namespace lx::scan
