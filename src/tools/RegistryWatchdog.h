#pragma once
// TRegistryWatchdog: watches a list of registry keys and reports what changed in them. Each key
// is snapshotted (value names and data texts, direct sub-key names), registered for change
// notification on one of at most 64 events, and compared with its snapshot when its event
// fires. The records found in one wake-up form a change batch of five lines per record.
//
// Threads: create, Snapshot and Arm run on the owner's thread before Resume; afterwards the items
// are touched by the watchdog thread only. The change handler runs on the watchdog thread and
// must not block on the owner's thread (post the batch on). Stop and the destructor wait for the
// thread, so they must not be called from the change handler.

#include "Common/SharedClock.h"
#include "Common/StatFile.h"
#include "platform/win32/WinTypes.h"

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace lx::tools {

inline constexpr std::string_view kKeyAdded = "Key added";
inline constexpr std::string_view kKeyDeleted = "Key deleted";
inline constexpr std::string_view kValueAdded = "Value added";
inline constexpr std::string_view kValueDeleted = "Value deleted";
inline constexpr std::string_view kValueChanged = "Value changed";
inline constexpr std::string_view kArmingText = "Initialize monitoring at key (ESC to abort): ";
inline constexpr int kMaxMonitorEvents = 64;

struct TRegistryItem {
    HKEY Key = nullptr;  // open while the watchdog lives; null when it could not be opened
    HKEY Root = nullptr; // null once the key was found deleted
    std::string Path;    // as listed
    std::string SubKey;  // below the root; empty for a root
    std::vector<std::string> ValueNames, SubKeyNames, ValueData;
};

// The progress window of arming: its label and its abort flag (Escape).
struct MonitorProgress {
    std::function<bool()> Aborted;
    std::function<void(const std::string&)> SetText;
    std::function<void()> ProcessMessages;
};

// The data text of a value: empty for no data, a REG_SZ's text without its last byte, "0x" and
// two upper-case hex digits per byte for every other type.
std::string ValueDataText(DWORD type, std::string_view bytes);
// A path with a blank after every backslash, so that a label can wrap it.
std::string WrappablePath(std::string_view path);
// Keys per event for n keys, and the number of events.
int KeysPerEvent(int keyCount);
int EventCountFor(int keyCount);

class TRegistryWatchdog {
public:
    using ChangeHandler = std::function<void(std::vector<std::string> batch)>;

    TRegistryWatchdog(int keyCount, MonitorProgress* progress, ChangeHandler handler,
                      common::StatFile stats,
                      const common::LocalClock& clock = common::SystemClock());
    ~TRegistryWatchdog();
    TRegistryWatchdog(const TRegistryWatchdog&) = delete;
    TRegistryWatchdog& operator=(const TRegistryWatchdog&) = delete;

    void Snapshot(const std::string& path, int index);
    // Creates the events and registers every key; false when the progress window was aborted.
    bool Arm();
    // Starts the thread (once).
    void Resume();
    // Requests the end, wakes the thread, waits for it and releases events and key handles.
    void Stop();
    bool Finished() const { return finished_.load(); }

    int KeyCount() const { return static_cast<int>(items_.size()); }
    int ActiveCount() const { return active_.load(); }
    int EventCount() const { return eventCount_; }
    int EventOf(int keyIndex) const { return keyIndex / keysPerEvent_; }
    const TRegistryItem& Item(int index) const { return items_.at(index); }

private:
    void run();
    void examine(int event, std::vector<std::string>& batch);
    void examineKey(TRegistryItem& item, int event, std::vector<std::string>& batch);
    void record(std::vector<std::string>& batch, std::string_view kind, std::string line3,
                std::string line4, std::string line5);
    void registerKey(const TRegistryItem& item, int event);
    void release();

    std::vector<TRegistryItem> items_;
    MonitorProgress* progress_;
    ChangeHandler handler_;
    common::StatFile stats_;
    const common::LocalClock& clock_;
    int keysPerEvent_ = 1;
    int eventCount_ = 0;
    std::vector<HANDLE> events_;
    std::atomic<int> active_{0};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
    bool started_ = false;
    bool released_ = false;
    std::thread thread_;
};

} // namespace lx::tools
