/*
 * Computes each listed program's folder, size and icon on a worker thread and hands each row's
 * result to the user-interface thread through the dispatcher's Send, followed by one finished
 * call. Resume starts the worker at most once. Stop raises the stop flag and pumps the dispatcher
 * until the worker clears running_, so a Send waiting on the user-interface thread can complete
 * before the join. The stop flag is checked before each row, after its computation and inside each
 * callback, so nothing is reported once Stop has begun.
 */
#include "manager/UninstallInfoThread.h"

#include <chrono>

namespace lx::manager {

TRowInfo ComputeRowInfo(const TUninstallEntry& entry, const TSystemFolders& folders,
                        const HoldsIconFn& holdsIcon) {
    TRowInfo info;
    info.Folder = FindProgramFolder(entry, folders);
    info.EstimatedSize = entry.EstimatedSize;
    // The registry's size is kept when it is non-zero. Only a zero size with a known folder leads
    // to measuring the folder on disk. A negative result from either source is clamped to 0.
    if (info.EstimatedSize == 0 && !info.Folder.empty())
        info.EstimatedSize = FolderSize(info.Folder);
    if (info.EstimatedSize < 0)
        info.EstimatedSize = 0;
    info.Icon = FindIconFile(entry, info.Folder, folders.WindowsFolder, holdsIcon);
    return info;
}

TInfoThread::TInfoThread(std::vector<TUninstallEntry> entries,
                         std::shared_ptr<const TSystemFolders> folders,
                         std::shared_ptr<common::NotifyDispatcher> dispatcher, RowDone rowDone,
                         Finished finished, HoldsIconFn holdsIcon)
    : entries_(std::move(entries)), folders_(std::move(folders)),
      dispatcher_(std::move(dispatcher)), rowDone_(std::move(rowDone)),
      finished_(std::move(finished)), holdsIcon_(std::move(holdsIcon)) {}

TInfoThread::~TInfoThread() {
    Stop();
}

void TInfoThread::Resume() {
    if (thread_.joinable() || stop_)
        return;
    // Set before the thread exists, so a Stop called right after Resume still waits for the body
    // to finish.
    running_ = true;
    thread_ = std::thread([this] { body(); });
}

void TInfoThread::Stop() {
    stop_ = true;
    // The thread may wait for the user-interface thread in a callback: let that run (it sees
    // the stop and does nothing) so the thread can end.
    while (running_) {
        if (dispatcher_)
            dispatcher_->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (thread_.joinable())
        thread_.join();
}

void TInfoThread::body() {
    // Each row runs independently, so one row that throws loses only its own folder and icon.
    for (std::size_t row = 0; row < entries_.size() && !stop_; ++row) {
        TRowInfo info;
        try {
            info = ComputeRowInfo(entries_[row], *folders_, holdsIcon_);
        } catch (...) {
            // A row whose folder or icon cannot be worked out keeps its defaults.
            info = {};
            info.EstimatedSize = entries_[row].EstimatedSize < 0 ? 0 : entries_[row].EstimatedSize;
        }
        if (stop_)
            break;
        dispatcher_->Send([&] {
            if (!stop_ && rowDone_)
                rowDone_(row, info);
        });
    }
    if (!stop_)
        dispatcher_->Send([&] {
            if (!stop_ && finished_)
                finished_();
        });
    running_ = false;
}

} // namespace lx::manager
