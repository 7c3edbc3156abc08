#pragma once
// The registry monitor service the main window (or "lumivex-cli monitor") carries for its whole
// run: it builds a watchdog from "regmonitor.dat", stops it, and logs each change batch to the
// in-memory change log and "monitor.dat", with a balloon and the Home statistics.
//
// Threads: every operation runs on the owner's (user-interface) thread. The watchdog hands its
// batches to the `Post` hook, which must queue them for that thread and return at once, so that
// StopRegistryMonitor never waits on a batch in transit; batches arrive in the order found. A
// batch posted before a stop is still logged; one posted after the service is gone is dropped.

#include "tools/RegistryWatchdog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lx::tools {

inline constexpr const char* kMonitorBalloonTitle = "Registry Monitor";
inline constexpr const char* kMonitorBalloonText =
    "Lumivex detected changes to your monitored registry keys";

struct MonitorServiceHooks {
    // Queues a call for the owner's thread; null runs it at once on the watchdog thread.
    std::function<void(std::function<void()>)> Post;
    std::function<void()> ProcessMessages;
    // True when balloons are switched off ("DisableSysTrayNotifications").
    std::function<bool()> NotificationsDisabled;
    // Keys to watch instead of "regmonitor.dat" (the command line's arguments).
    std::vector<std::string> Keys;
    bool UseKeys = false;
    // Whether batches go to "monitor.dat" and the statistics (false: only to BatchSeen).
    bool Log = true;
    // Told of every batch after it was logged (the command line prints it).
    std::function<void(const std::vector<std::string>&)> BatchSeen;
};

class TRegistryMonitorService : public std::enable_shared_from_this<TRegistryMonitorService> {
public:
    explicit TRegistryMonitorService(MonitorServiceHooks hooks);
    ~TRegistryMonitorService();

    // Loads "monitor.dat" into the shared change log, then StartRegistryMonitor.
    void ServiceStart();
    void ServiceStop();

    // True when a watchdog is armed and running.
    bool StartRegistryMonitor();
    void StopRegistryMonitor();
    void RegistryChangeDetected(const std::vector<std::string>& batch);

    // The page shown, when it is the monitor page: it adds each batch to its list.
    void SetPageSink(std::function<void(const std::vector<std::string>&)> sink);
    const TRegistryWatchdog* Watchdog() const { return watchdog_.get(); }

private:
    MonitorServiceHooks hooks_;
    // The progress window of arming (never shown, so nothing aborts it); lives with the service.
    MonitorProgress progress_;
    std::unique_ptr<TRegistryWatchdog> watchdog_;
    std::function<void(const std::vector<std::string>&)> pageSink_;
    bool started_ = false;
};

// The process-wide service of the desktop program (set by the main window's start-up), or null.
std::shared_ptr<TRegistryMonitorService> MonitorService();
void SetMonitorService(std::shared_ptr<TRegistryMonitorService> service);

} // namespace lx::tools
