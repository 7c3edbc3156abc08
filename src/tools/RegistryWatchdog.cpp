/*
 * Watches a set of registry keys for changes and reports each one as five lines of text. Snapshot
 * opens each key and stores its value names, their data as text and its subkey names. Arm shares
 * the keys among at most a limited number of named manual-reset events and asks for a change
 * notification on each key. Resume starts a thread that waits on those events. On each wake the
 * thread rescans the keys tied to the signalled event, compares them with their snapshots, and
 * appends records while updating the snapshots. It then re-registers the notifications and passes
 * the batch to the handler. Calls go in the order construct, Snapshot for every index, Arm, then
 * Resume; Stop and the destructor wake and join the thread and then close every handle.
 */
#include "tools/RegistryWatchdog.h"

#include "Common/NoCaseText.h"
#include "Common/RootKeys.h"
#include "Common/StatKeys.h"
#include "Common/SystemDateText.h"
#include "platform/win32/RegistryApi.h"

#include <algorithm>
#include <stdexcept>

namespace lx::tools {

namespace {

// Reports name, attribute, last-write and security changes of the key itself.
constexpr DWORD kNotifyFilter = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_ATTRIBUTES |
                                REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_SECURITY;
// Name buffer size in characters; the vectors add one for the terminator.
constexpr DWORD kNameBuffer = 32767;
constexpr const char* kReadFailure = "Can't read the system registry";

// Compares ASCII letters without regard to case; other bytes must match exactly.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto up = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; };
               return up(x) == up(y);
           });
}

bool holds(const std::vector<std::string>& names, std::string_view name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& n) { return sameName(n, name); });
}

// The value's data text, the buffer growing while the registry reports more data. Without
// `strict` any failure gives an empty text; with it, a failure other than "more data" raises.
std::string readDataText(HKEY key, const std::string& name, bool strict) {
    // Starts at 30 bytes and at least doubles on ERROR_MORE_DATA; a 100-byte value goes from 30 to
    // max(100, 60) = 100 and then succeeds.
    std::string bytes(30, '\0');
    for (;;) {
        DWORD type = REG_NONE;
        DWORD size = static_cast<DWORD>(bytes.size());
        const LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(bytes.data()), &size);
        if (rc == ERROR_MORE_DATA) {
            bytes.assign(std::max<std::size_t>(size, bytes.size() * 2), '\0');
            continue;
        }
        if (rc != ERROR_SUCCESS) {
            if (strict)
                throw std::runtime_error(kReadFailure);
            return {};
        }
        // size now holds the number of bytes actually returned.
        bytes.resize(size);
        return ValueDataText(type, bytes);
    }
}

std::vector<std::string> valueNames(HKEY key) {
    std::vector<std::string> names;
    std::vector<char> name(kNameBuffer + 1);
    // Enumeration ends at the first call that does not succeed, which includes running out of
    // items.
    for (DWORD i = 0;; ++i) {
        DWORD len = kNameBuffer;
        if (RegEnumValueA(key, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        // len holds the name's length without the terminator.
        names.emplace_back(name.data(), len);
    }
    return names;
}

std::vector<std::string> subKeyNames(HKEY key) {
    std::vector<std::string> names;
    std::vector<char> name(kNameBuffer + 1);
    for (DWORD i = 0;; ++i) {
        DWORD len = kNameBuffer;
        if (RegEnumKeyExA(key, i, name.data(), &len, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        names.emplace_back(name.data(), len);
    }
    return names;
}

} // namespace

// Gives an empty text for empty data. REG_SZ drops its last byte, the terminator, and every other
// type becomes upper-case hex, so bytes 01 AB give "0x01AB".
std::string ValueDataText(DWORD type, std::string_view bytes) {
    if (bytes.empty())
        return {};
    if (type == REG_SZ)
        return std::string(bytes.substr(0, bytes.size() - 1));
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "0x";
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    return out;
}

std::string WrappablePath(std::string_view path) {
    std::string out;
    for (const char c : path) {
        out += c;
        if (c == '\\')
            out += ' ';
    }
    return out;
}

// With a limit M, up to M keys get one event each; above that, each event serves ceil(keyCount /
// M) keys, so 2M+1 keys give 3 keys per event.
int KeysPerEvent(int keyCount) {
    return keyCount <= kMaxMonitorEvents ? 1
                                         : (keyCount + kMaxMonitorEvents - 1) / kMaxMonitorEvents;
}

// ceil(keyCount / KeysPerEvent) never exceeds the limit, and zero keys give zero events.
int EventCountFor(int keyCount) {
    const int g = KeysPerEvent(keyCount);
    return (keyCount + g - 1) / g;
}

// active_ starts at the key count and drops for each key that cannot be snapshotted or is deleted;
// run stops when it reaches zero.
TRegistryWatchdog::TRegistryWatchdog(int keyCount, MonitorProgress* progress, ChangeHandler handler,
                                     common::StatFile stats, const common::LocalClock& clock)
    : items_(static_cast<std::size_t>(std::max(keyCount, 0))), progress_(progress),
      handler_(std::move(handler)), stats_(std::move(stats)), clock_(clock),
      keysPerEvent_(KeysPerEvent(keyCount)), eventCount_(EventCountFor(keyCount)),
      active_(std::max(keyCount, 0)) {}

TRegistryWatchdog::~TRegistryWatchdog() {
    Stop();
}

// index must be below the constructor's count, or at() throws. The root comes from the text before
// the first backslash, and a path without a backslash watches the root itself.
void TRegistryWatchdog::Snapshot(const std::string& path, int index) {
    TRegistryItem& item = items_.at(static_cast<std::size_t>(index));
    const std::size_t cut = path.find('\\');
    item.Path = path;
    item.Root = common::RootKeyFromName(path.substr(0, cut));
    item.SubKey = cut == std::string::npos ? "" : path.substr(cut + 1);
    item.ValueNames.clear();
    item.SubKeyNames.clear();
    item.ValueData.clear();
    // A repeated Snapshot of the same index closes the old handle before reopening it.
    if (item.Key) {
        RegCloseKey(item.Key);
        item.Key = nullptr;
    }
    if (item.Root)
        RegOpenKeyExA(item.Root, item.SubKey.c_str(), 0, KEY_READ, &item.Key);
    DWORD values = 0, subKeys = 0;
    if (!item.Key ||
        RegQueryInfoKeyA(item.Key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
        // A key that cannot be opened or queried stays unwatched, with its snapshot left empty.
        --active_;
        return;
    }
    item.ValueNames = valueNames(item.Key);
    for (const std::string& name : item.ValueNames)
        item.ValueData.push_back(readDataText(item.Key, name, false));
    item.SubKeyNames = subKeyNames(item.Key);
}

// Returns false only when the progress hook asks to abort; a key or event that fails is skipped
// silently. Each event is created manual-reset and initially unsignalled.
bool TRegistryWatchdog::Arm() {
    events_.assign(static_cast<std::size_t>(eventCount_), nullptr);
    for (int p = 0; p < KeyCount(); ++p) {
        if (progress_ && progress_->Aborted && progress_->Aborted())
            return false;
        // Reports progress and lets messages run at keys 0, 100, 200 and so on.
        if (progress_ && p % 100 == 0) {
            if (progress_->SetText)
                progress_->SetText(std::string(kArmingText) + WrappablePath(items_[p].Path));
            if (progress_->ProcessMessages)
                progress_->ProcessMessages();
        }
        // Keys that share an event index share one handle, created on the first of them.
        const int e = EventOf(p);
        if (!events_[e]) {
            const std::string name = "Registry_Change_Monitor_Event_N_" + std::to_string(e);
            events_[e] = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
        }
        registerKey(items_[p], e);
    }
    return true;
}

void TRegistryWatchdog::registerKey(const TRegistryItem& item, int event) {
    // Asks for one asynchronous notification on the key alone, not its subtree; it must be renewed
    // after each signal.
    if (item.Key && events_.at(event))
        RegNotifyChangeKeyValue(item.Key, FALSE, kNotifyFilter, events_[event], TRUE);
}

void TRegistryWatchdog::Resume() {
    // Guards against starting a second thread.
    if (started_)
        return;
    started_ = true;
    thread_ = std::thread([this] { run(); });
}

void TRegistryWatchdog::Stop() {
    // Set before waking the thread so it exits at its next check. One signalled event is enough
    // because the wait returns on any event.
    terminated_ = true;
    if (thread_.joinable()) {
        // Any event wakes the thread, which then sees the request.
        for (HANDLE e : events_) {
            if (e) {
                SetEvent(e);
                break;
            }
        }
        // Detaches when Stop runs on the watchdog thread itself, for example from a handler with
        // no Post hook, because a thread cannot join itself.
        if (thread_.get_id() != std::this_thread::get_id())
            thread_.join();
        else
            thread_.detach();
    }
    release();
}

void TRegistryWatchdog::release() {
    // Makes release idempotent, so the destructor's Stop after an explicit Stop does nothing more.
    if (released_)
        return;
    released_ = true;
    for (TRegistryItem& item : items_) {
        if (item.Key)
            RegCloseKey(item.Key);
        item.Key = nullptr;
    }
    for (HANDLE& e : events_) {
        if (e)
            CloseHandle(e);
        e = nullptr;
    }
}

void TRegistryWatchdog::run() {
    try {
        // With nothing to watch, the thread finishes without marking the monitor as enabled.
        if (active_.load() == 0 || eventCount_ == 0) {
            finished_ = true;
            return;
        }
        stats_.StatWriteBool(common::LUMIVEX_MAIN_SECTION, common::LX_REGMON_STATE_ENABLED, true);
        while (!terminated_.load()) {
            // The wait returns the index of the signalled event counted from zero, or a value
            // outside that range.
            const DWORD r = WaitForMultipleObjects(static_cast<DWORD>(eventCount_), events_.data(),
                                                   FALSE, INFINITE);
            if (terminated_.load())
                break;
            // A wait that cannot succeed would spin; anything else not an event is ignored.
            if (r == WAIT_FAILED)
                break;
            if (r >= static_cast<DWORD>(eventCount_))
                continue;
            const int e = static_cast<int>(r);
            // Reset before examining, so a change made during the scan signals the event again.
            ResetEvent(events_[e]);
            std::vector<std::string> batch;
            examine(e, batch);
            // A wake that produced no record renews the notification for every key on this event,
            // because only found() renews on changes.
            if (batch.empty()) {
                for (int p = 0; p < KeyCount(); ++p) {
                    if (EventOf(p) == e)
                        registerKey(items_[p], e);
                }
            } else if (handler_) {
                handler_(std::move(batch));
            }
            // Ends the watch once every key has been deleted.
            if (terminated_.load() || active_.load() == 0)
                break;
        }
    } catch (const std::exception&) {
        // A read failure ends the watch; the records of this wake-up are dropped.
    }
    // Clears the enabled flag on every exit, the exception path included.
    stats_.StatWriteBool(common::LUMIVEX_MAIN_SECTION, common::LX_REGMON_STATE_ENABLED, false);
    finished_ = true;
}

void TRegistryWatchdog::examine(int event, std::vector<std::string>& batch) {
    for (int p = 0; p < KeyCount(); ++p) {
        // Keys that were deleted have a null Root and are skipped.
        if (EventOf(p) == event && items_[p].Root)
            examineKey(items_[p], event, batch);
    }
}

// Lays out time, kind and three lines of detail, and counts each record once in the monitored
// statistic.
void TRegistryWatchdog::record(std::vector<std::string>& batch, std::string_view kind,
                               std::string line3, std::string line4, std::string line5) {
    batch.push_back(common::SystemDateTimeText(clock_.Now()));
    batch.emplace_back(kind);
    batch.push_back(std::move(line3));
    batch.push_back(std::move(line4));
    batch.push_back(std::move(line5));
    stats_.StatIncrement(common::LX_REGMON_EVENTS_MONITORED_COUNT, 1);
}

void TRegistryWatchdog::examineKey(TRegistryItem& item, int event,
                                   std::vector<std::string>& batch) {
    {
        // A KEY_READ probe decides whether the key still exists, separately from the fuller open
        // below.
        HKEY probe = nullptr;
        const LONG rc = RegOpenKeyExA(item.Root, item.SubKey.c_str(), 0, KEY_READ, &probe);
        if (probe)
            RegCloseKey(probe);
        // Only a key that is gone counts as deleted; one we may not read is still there.
        if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_KEY_DELETED) {
            record(batch, kKeyDeleted, item.Path, {}, {});
            item.Root = nullptr;
            --active_;
            return;
        }
    }
    HKEY key = nullptr;
    // When this open fails, the key yields no records on this wake.
    if (RegOpenKeyExA(item.Root, item.SubKey.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    // Closes the key on every exit, including throws from strict reads.
    struct Closer {
        HKEY k;
        ~Closer() { RegCloseKey(k); }
    } closer{key};
    // Every record also renews this key's notification on its event.
    auto found = [&](std::string_view kind, std::string line3, std::string line4,
                     std::string line5) {
        record(batch, kind, std::move(line3), std::move(line4), std::move(line5));
        registerKey(item, event);
    };

    const std::vector<std::string> names = valueNames(key);
    // Walks backwards so an erase never shifts the entries still to be visited.
    for (std::size_t i = item.ValueNames.size(); i-- > 0;) {
        if (!holds(names, item.ValueNames[i])) {
            // Record lines: the key path, the value name and the old data.
            found(kValueDeleted, item.Path, item.ValueNames[i], item.ValueData[i]);
            item.ValueNames.erase(item.ValueNames.begin() + static_cast<std::ptrdiff_t>(i));
            item.ValueData.erase(item.ValueData.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // Strict: a read failure throws and ends the watch through run's catch.
        std::string now = readDataText(key, item.ValueNames[i], true);
        if (now != item.ValueData[i]) {
            found(kValueChanged, item.Path + "\\" + item.ValueNames[i], now, item.ValueData[i]);
            item.ValueData[i] = std::move(now);
        }
    }
    for (std::size_t i = names.size(); i-- > 0;) {
        if (holds(item.ValueNames, names[i]))
            continue;
        std::string data = readDataText(key, names[i], true);
        found(kValueAdded, item.Path, names[i], {});
        item.ValueNames.push_back(names[i]);
        item.ValueData.push_back(std::move(data));
    }
    const std::vector<std::string> subKeys = subKeyNames(key);
    for (std::size_t i = item.SubKeyNames.size(); i-- > 0;) {
        if (!holds(subKeys, item.SubKeyNames[i])) {
            found(kKeyDeleted, item.Path, item.SubKeyNames[i], {});
            item.SubKeyNames.erase(item.SubKeyNames.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    for (std::size_t i = subKeys.size(); i-- > 0;) {
        if (!holds(item.SubKeyNames, subKeys[i])) {
            found(kKeyAdded, item.Path, subKeys[i], {});
            item.SubKeyNames.push_back(subKeys[i]);
        }
    }
}

} // namespace lx::tools
