#pragma once
// TInfoThread: works through the rows of the uninstall list one by one on its own thread,
// finding each program's folder, its size when the registry gives none, and its icon file.
// Every result is handed over synchronously on the user-interface thread (through the
// dispatcher), row by row; after the last row the thread reports that it has ended.
// Stop() is polled between rows and between the steps of a row.

#include "Common/NotifyDispatcher.h"
#include "manager/UninstallFolder.h"
#include "manager/UninstallIcons.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace lx::manager {

struct TRowInfo {
    std::string Folder;             // with a trailing backslash; empty when none was found
    std::int64_t EstimatedSize = 0; // bytes, never negative
    TIconChoice Icon;
};

// The work of one row, without a thread.
TRowInfo ComputeRowInfo(const TUninstallEntry& entry, const TSystemFolders& folders,
                        const HoldsIconFn& holdsIcon);

class TInfoThread {
public:
    // On the user-interface thread: one row's results.
    using RowDone = std::function<void(std::size_t row, const TRowInfo& info)>;
    // On the user-interface thread: the last row is done (not called after Stop).
    using Finished = std::function<void()>;

    // Created suspended; `entries` are copies of the rows' entries, in list order.
    TInfoThread(std::vector<TUninstallEntry> entries, std::shared_ptr<const TSystemFolders> folders,
                std::shared_ptr<common::NotifyDispatcher> dispatcher, RowDone rowDone,
                Finished finished, HoldsIconFn holdsIcon = FileHoldsIcon);
    // Stops and joins.
    ~TInfoThread();
    TInfoThread(const TInfoThread&) = delete;
    TInfoThread& operator=(const TInfoThread&) = delete;

    void Resume();
    // Asks the thread to stop and waits for it; the callbacks are not called afterwards. Safe
    // from the user-interface thread while the thread waits in a callback there: the callback
    // has then returned before Stop returns.
    void Stop();
    bool Running() const { return running_; }

private:
    void body();

    std::vector<TUninstallEntry> entries_;
    std::shared_ptr<const TSystemFolders> folders_;
    std::shared_ptr<common::NotifyDispatcher> dispatcher_;
    RowDone rowDone_;
    Finished finished_;
    HoldsIconFn holdsIcon_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::thread thread_;
};

} // namespace lx::manager
