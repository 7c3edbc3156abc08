/*
 * Runs the compaction engine on a single worker thread. The constructor supplies a direct
 * dispatcher when none is given, hands that dispatcher to the engine and routes the engine's
 * progress into Progress. Start may run once; state_ and finished_ are atomics read from other
 * threads, while failure_ is guarded by failureMutex_. The destructor joins the worker.
 */
#include "defrag/RegistryCompact.h"

#include "Common/PromptService.h"

#include <stdexcept>

namespace lx::defrag {

TNVRegistryCompact::TNVRegistryCompact(std::shared_ptr<common::NotifyDispatcher> dispatcher,
                                       TCompactProgressView* view, HWND__* window)
    : dispatcher_(dispatcher ? std::move(dispatcher)
                             : std::make_shared<common::DirectDispatcher>()),
      view_(view), engine_(std::make_unique<TNVRegistryHive>(window)) {
    engine_->Dispatcher = dispatcher_;
    // The callback captures this; the engine is owned by this object, so it cannot outlive it.
    engine_->OnProgress = [this](int index, const std::string& text) { Progress(index, text); };
}

TNVRegistryCompact::~TNVRegistryCompact() {
    Join();
}

void TNVRegistryCompact::Join() {
    if (thread_.joinable())
        thread_.join();
}

void TNVRegistryCompact::StartAnalyze() {
    Start(true);
}

void TNVRegistryCompact::StartDefrag() {
    Start(false);
}

void TNVRegistryCompact::Start(bool analyse) {
    // A second start throws even after the first run ends, because state_ is then no longer
    // csCreated.
    if (thread_.joinable() || state_ != csCreated)
        throw std::logic_error("a compactor runs once");
    analyse_ = analyse;
    if (view_)
        view_->PrepareProgress(engine_->HiveCount());
    // Running from here on, so that a wait that begins before the thread does is not over.
    state_ = csRunning;
    thread_ = std::thread([this] { Execute(); });
}

std::string TNVRegistryCompact::Failure() const {
    std::lock_guard g(failureMutex_);
    return failure_;
}

void TNVRegistryCompact::Execute() {
    state_ = csRunning;
    try {
        // CompactHives returning false (some hive failed) gives csFailed. An exception means the
        // run as a whole failed, such as a missing privilege or restore point.
        state_ = engine_->CompactHives(analyse_) ? csDone : csFailed;
    } catch (const std::exception& e) {
        {
            std::lock_guard g(failureMutex_);
            failure_ = e.what();
        }
        state_ = csFailed;
        // A run that could not start (a privilege not held, no restore point) says why.
        const std::string message = std::string(kFailedHivesText) + "\r\r" + e.what();
        // The message box for a failed run goes through the dispatcher, like progress updates.
        dispatcher_->Send([&] {
            common::ShowMessageBox(message, std::string(common::kAppCaption),
                                   common::PromptIcon::Error);
        });
    }
    // Set on every path, including after the failure message.
    finished_ = true;
}

void TNVRegistryCompact::Progress(int index, const std::string& text) {
    // The done text marks csDone before CompactHives returns; Execute then sets the final state
    // from its result.
    if (text.starts_with(kProgressDone))
        state_ = csDone;
    if (view_)
        dispatcher_->Send([&] { view_->ShowProgress(index, text); });
}

} // namespace lx::defrag
