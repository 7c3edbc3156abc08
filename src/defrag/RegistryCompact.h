#pragma once
// TNVRegistryCompact: the worker thread that runs the compaction engine for the defrag page.
// Created suspended with its own engine (so the hive list is read at that moment), started once
// by StartAnalyze or StartDefrag. The progress reaches the page's active bar on the
// user-interface thread, through the dispatcher, while the worker waits.

#include "Common/NotifyDispatcher.h"
#include "defrag/RegistryHive.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace lx::defrag {

// The page's active per-hive bar, as the worker drives it. Called on the user-interface thread.
class TCompactProgressView {
public:
    virtual ~TCompactProgressView() = default;
    // Position 0, the given maximum, no text, visible.
    virtual void PrepareProgress(int maximum) = 0;
    // Position and the text shown on the bar, then a repaint of the page.
    virtual void ShowProgress(int position, const std::string& text) = 0;
};

enum TCompactState : int { csCreated = 0, csRunning = 1, csFailed = 2, csDone = 3 };

class TNVRegistryCompact {
public:
    // Reads the hive list (EHiveListError when it cannot be read). `view` may be null.
    TNVRegistryCompact(std::shared_ptr<common::NotifyDispatcher> dispatcher,
                       TCompactProgressView* view, HWND__* window = nullptr);
    // Waits for a running worker.
    ~TNVRegistryCompact();
    TNVRegistryCompact(const TNVRegistryCompact&) = delete;
    TNVRegistryCompact& operator=(const TNVRegistryCompact&) = delete;

    // On the user-interface thread; each starts the worker once.
    void StartAnalyze();
    void StartDefrag();

    int State() const { return state_; }
    // The worker has returned (its final messages answered).
    bool Finished() const { return finished_; }
    TNVRegistryHive& Engine() { return *engine_; }
    bool Analyse() const { return analyse_; }
    // The message of an error that ended the run as a whole; empty otherwise.
    std::string Failure() const;
    // Waits for the worker's end without handling messages (the command line, tests).
    void Join();

private:
    void Start(bool analyse);
    void Execute();
    void Progress(int index, const std::string& text);

    std::shared_ptr<common::NotifyDispatcher> dispatcher_;
    TCompactProgressView* view_;
    std::unique_ptr<TNVRegistryHive> engine_;
    bool analyse_ = false;
    std::atomic<int> state_{csCreated};
    std::atomic<bool> finished_{false};
    mutable std::mutex failureMutex_;
    std::string failure_;
    std::thread thread_;
};

} // namespace lx::defrag
