#pragma once
// TNVRegistryHive: the compaction engine. It saves each loaded hive to a copy without free
// space (RegSaveKey) and either compares the sizes and deletes the copies again (analysis) or
// has the machine load the copies at the next restart (RegReplaceKey), inside a restore point,
// with the backup, restore and shutdown privileges enabled and a shutdown block reason set.
//
// Threads: CompactHives runs on one thread (the compactor's worker); Cancelled may be set from
// any thread and is read before each hive; OnProgress runs on the thread of CompactHives; the
// final messages run through Dispatcher (on the user-interface thread). Read the hives and
// totals only while CompactHives is not running.

#include "Common/NotifyDispatcher.h"
#include "defrag/HiveInfo.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

struct HWND__;

namespace lx::defrag {

inline constexpr const char* kBlockShutdownText = "Lumivex is compacting registry";
inline constexpr const char* kRestorePointText = "Before Registry Optimization";
inline constexpr const char* kFailedHivesText = "Failed to optimize registry hives:";
inline constexpr const char* kRestartText = "You must restart system. Do you want to do that now?";
inline constexpr const char* kSavingFailedText = "Saving failed: Unknown reason";
inline constexpr const char* kRestorePointStartError = "Error at start of operation: ";
inline constexpr const char* kRestorePointEndError = "Error at end of SMgrStatus: ";
inline constexpr const char* kProgressDone = "Done";

class TNVRegistryHive {
public:
    using TProgressEvent = std::function<void(int index, const std::string& text)>;

    // Reads the hive list (EHiveListError when it cannot be read). `window` is the application
    // window the shutdown block reason is given for.
    explicit TNVRegistryHive(HWND__* window = nullptr);
    TNVRegistryHive(const TNVRegistryHive&) = delete;
    TNVRegistryHive& operator=(const TNVRegistryHive&) = delete;

    // True when every hive succeeded. A missing privilege, a restore point that cannot be made
    // or ended, throws after everything taken was given back.
    bool CompactHives(bool AnalyseOnly);

    int HiveCount() const { return static_cast<int>(hives_.size()); }
    THiveInfo GetHiveInfo(int index) const { return hives_.at(static_cast<std::size_t>(index)); }
    std::int64_t TotalSizeNow() const { return totalNow_; }
    std::int64_t TotalSizeAfter() const { return totalAfter_; }
    // One line per hive that failed: "<name>: <message>".
    const std::vector<std::string>& ErrorList() const { return errors_; }
    // Hive-list entries left out of the list although they name a hive file.
    const std::vector<TSkippedHive>& Skipped() const { return skipped_; }
    // The restore point the last compaction made; 0 when none.
    std::int64_t RestorePointSequence() const { return sequence_; }

    std::atomic<bool> Cancelled{false};
    TProgressEvent OnProgress;
    // Where the final messages run; null: on the calling thread.
    std::shared_ptr<common::NotifyDispatcher> Dispatcher;

private:
    void CompactHive(THiveInfo& hive, bool AnalyseOnly);
    bool SaveHive(THiveInfo& hive, const std::string& file, bool keepOpen);
    std::string NewName();
    void ShowFinalMessages(bool AnalyseOnly, int replaced);
    void OnUi(const std::function<void()>& call);

    HWND__* window_;
    TArrayOfHiveInfo hives_;
    std::vector<TSkippedHive> skipped_;
    std::vector<std::string> errors_;
    std::int64_t totalNow_ = 0;
    std::int64_t totalAfter_ = 0;
    std::int64_t sequence_ = 0;
    std::mt19937 random_;
};

} // namespace lx::defrag
