/*
 * Owns at most one watchdog at a time, built from the keys in the hooks or from the key file.
 * ServiceStart loads the log file into the shared event list and sets started_, which
 * StartRegistryMonitor requires. StartRegistryMonitor then snapshots, arms and resumes the
 * watchdog. The watchdog thread's batches pass through Post to RegistryChangeDetected on the
 * owner's thread, reaching the service through a weak pointer. The process-wide instance sits
 * behind a mutex.
 */
#include "tools/RegistryMonitorService.h"

#include "Common/NotifierService.h"
#include "Common/SharedAppFolder.h"
#include "Common/SharedMonitorEvents.h"
#include "Common/StatKeys.h"
#include "tools/MonitorFiles.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace lx::tools {

namespace {

// Guards only reads and swaps of gService, not calls on the service itself.
std::mutex gServiceMutex;
std::shared_ptr<TRegistryMonitorService> gService;

} // namespace

TRegistryMonitorService::TRegistryMonitorService(MonitorServiceHooks hooks)
    : hooks_(std::move(hooks)) {}

TRegistryMonitorService::~TRegistryMonitorService() {
    // Stopping here joins the watchdog thread while the members it uses still exist.
    if (watchdog_)
        watchdog_->Stop();
}

void TRegistryMonitorService::ServiceStart() {
    if (hooks_.Log) {
        std::vector<std::string> lines;
        // If the file cannot be read, the shared list keeps whatever it already held.
        if (ReadMonitorLog(MonitorLogPath(), lines)) {
            common::SharedMonitorEventList().Clear();
            common::SharedMonitorEventList().Append(lines);
        }
    }
    // Must be set before StartRegistryMonitor, which returns false while it is clear.
    started_ = true;
    StartRegistryMonitor();
}

void TRegistryMonitorService::ServiceStop() {
    StopRegistryMonitor();
    started_ = false;
}

bool TRegistryMonitorService::StartRegistryMonitor() {
    const common::StatFile stats = common::MachineStatFile();
    // The enabled flag is cleared first; the watchdog thread sets it to true once it is waiting.
    stats.StatWriteBool(common::LUMIVEX_MAIN_SECTION, common::LX_REGMON_STATE_ENABLED, false);
    if (!started_)
        return false;
    std::vector<std::string> keys;
    if (hooks_.UseKeys) {
        keys = hooks_.Keys;
    } else {
        const std::filesystem::path file = MonitorKeysPath();
        std::error_code ec;
        // A missing key file means nothing is watched, and the result is false.
        if (file.empty() || !std::filesystem::exists(file, ec))
            return false;
        keys = ReadMonitorKeys(file);
    }
    if (keys.empty())
        return false;
    // weak_from_this is empty unless a shared_ptr owns the service; in that case deliver never
    // reaches it.
    std::weak_ptr<TRegistryMonitorService> weak = weak_from_this();
    auto post = hooks_.Post;
    // deliver owns the batch by value, so the batch outlives the watchdog thread's call even when
    // Post queues it.
    auto handler = [weak, post](std::vector<std::string> batch) {
        auto deliver = [weak, batch = std::move(batch)] {
            if (auto self = weak.lock())
                self->RegistryChangeDetected(batch);
        };
        if (post)
            post(std::move(deliver));
        else
            deliver();
    };
    progress_.ProcessMessages = hooks_.ProcessMessages;
    watchdog_ = std::make_unique<TRegistryWatchdog>(static_cast<int>(keys.size()), &progress_,
                                                    handler, stats);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        watchdog_->Snapshot(keys[i], static_cast<int>(i));
        // Lets the owner's messages run at keys 0, 100, 200 and so on during long snapshots.
        if (i % 100 == 0 && hooks_.ProcessMessages)
            hooks_.ProcessMessages();
    }
    const bool armed = watchdog_->Arm();
    // The watchdog thread is started even when arming fails; the failure branch then stops and
    // discards the watchdog.
    watchdog_->Resume();
    if (!armed) {
        StopRegistryMonitor();
        return false;
    }
    return true;
}

void TRegistryMonitorService::StopRegistryMonitor() {
    common::MachineStatFile().StatWriteBool(common::LUMIVEX_MAIN_SECTION,
                                            common::LX_REGMON_STATE_ENABLED, false);
    if (!watchdog_)
        return;
    watchdog_->Stop();
    watchdog_.reset();
}

void TRegistryMonitorService::RegistryChangeDetected(const std::vector<std::string>& batch) {
    // Anything shorter than one record is ignored.
    if (batch.size() < kRecordLines)
        return;
    if (hooks_.Log) {
        const bool quiet = hooks_.NotificationsDisabled && hooks_.NotificationsDisabled();
        if (!quiet)
            common::ShowBalloon(kMonitorBalloonTitle, kMonitorBalloonText,
                                common::BalloonIcon::Warning);
        common::SharedMonitorEvents& log = common::SharedMonitorEventList();
        log.Append(batch);
        // The whole log is rewritten after every batch.
        WriteMonitorLog(MonitorLogPath(), log.Lines());
        if (pageSink_) {
            try {
                pageSink_(batch);
            } catch (...) {
                // The page's own trouble must not stop the logging.
            }
        }
        const common::StatFile stats = common::MachineStatFile();
        // batch[0] is the first record's time and batch[1] is its kind, as the watchdog's record
        // lays them out.
        stats.StatWriteText(common::LUMIVEX_MAIN_SECTION, common::LX_REGMON_LAST_EVENT_DATETIME,
                            batch[0]);
        // The count grows by one per batch, however many records the batch holds.
        stats.StatIncrement(common::LX_REGMON_EVENTS_COUNT, 1);
        stats.StatWriteText(common::LUMIVEX_MAIN_SECTION, common::LX_REGMON_LAST_EVENT_TYPE,
                            batch[1]);
    }
    // Runs whether or not Log is set.
    if (hooks_.BatchSeen)
        hooks_.BatchSeen(batch);
    if (hooks_.ProcessMessages)
        hooks_.ProcessMessages();
}

void TRegistryMonitorService::SetPageSink(
    std::function<void(const std::vector<std::string>&)> sink) {
    pageSink_ = std::move(sink);
}

std::shared_ptr<TRegistryMonitorService> MonitorService() {
    std::lock_guard guard(gServiceMutex);
    return gService;
}

void SetMonitorService(std::shared_ptr<TRegistryMonitorService> service) {
    std::lock_guard guard(gServiceMutex);
    gService = std::move(service);
}

} // namespace lx::tools
