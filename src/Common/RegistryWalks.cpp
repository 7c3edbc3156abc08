#include "Common/NoCaseText.h"
#include "Common/ProtectedKeys.h"
#include "Common/RegKeyHandle.h"
#include "Common/RegistryCommon.h"
#include "Common/RootKeys.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/WalkLevel.h"
#include "Common/WalkedKey.h"
#include "platform/text/Encoding.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

namespace lx::common {

namespace {

constexpr std::int32_t kReportEvery = 1321;
constexpr std::int32_t kCountPauseEvery = 70;
constexpr DWORD kRawKeyNameBuffer = 255;
// Longest key name the registry allows, plus the terminating zero.
constexpr DWORD kKeyNameBuffer = 256;
constexpr DWORD kRawValueNameBuffer = 16383;

REGSAM view(bool wow64) {
    return wow64 ? KEY_WOW64_64KEY : 0;
}

int dataTypeFor(DWORD type) {
    switch (type) {
    case REG_SZ:
        return rdString;
    case REG_EXPAND_SZ:
        return rdExpandString;
    case REG_DWORD:
        return rdInteger;
    case REG_BINARY:
        return rdBinary;
    default:
        return rdUnknown;
    }
}

int dataTypeOf(HKEY key, const std::string& valueName) {
    DWORD type = REG_NONE;
    if (RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
        return rdUnknown;
    return dataTypeFor(type);
}

// Every value name with its type, in enumeration order (names that cannot be read left out),
// into the level's list. The type comes with the name; only a name the ANSI form may not give
// back is asked for by name, as a lookup of that name would answer.
void readValues(HKEY key, DWORD count, WalkLevel& level) {
    level.valueCount = 0;
    thread_local std::vector<char> buf(kRawValueNameBuffer + 1);
    for (DWORD i = 0; i < count; ++i) {
        DWORD len = kRawValueNameBuffer + 1;
        DWORD type = REG_NONE;
        if (RegEnumValueA(key, i, buf.data(), &len, nullptr, &type, nullptr, nullptr) !=
            ERROR_SUCCESS)
            continue;
        WalkLevel::Value& v = level.nextValue();
        v.name.assign(buf.data(), len);
        const bool plain = text::isAscii(v.name) && v.name.find('?') == std::string::npos;
        v.dataType = plain ? dataTypeFor(type) : dataTypeOf(key, v.name);
    }
}

// Every sub-key name, in enumeration order (names that cannot be read left out).
void readSubKeys(HKEY key, DWORD count, WalkLevel& level) {
    level.subKeyCount = 0;
    char buf[kKeyNameBuffer];
    for (DWORD i = 0; i < count; ++i) {
        DWORD len = kKeyNameBuffer;
        if (RegEnumKeyExA(key, i, buf, &len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            level.nextSubKey().assign(buf, len);
    }
}

std::string childPath(const std::string& key, const std::string& name) {
    return key.empty() ? name : key + "\\" + name;
}

void assignChildPath(std::string& out, std::string_view key, std::string_view name) {
    if (key.empty()) {
        out.assign(name);
    } else {
        out.assign(key);
        out += '\\';
        out += name;
    }
}

void reportScanned(const std::string& keyText) {
    KeysCounted().store(true);
    NotifyScannedCount(VisitedCounter().load());
    NotifyCurrentPath(keyText);
}

// Counts the walks nested on this scanner's thread for as long as one runs.
class DepthScope {
public:
    explicit DepthScope(int& depth) : depth_(depth) { ++depth_; }
    ~DepthScope() { --depth_; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    int& depth_;
};

} // namespace

WalkLevel& TNVLXRegistryCommon::walkLevel(int depth) {
    while (walkLevels_.size() < static_cast<std::size_t>(depth))
        walkLevels_.push_back(std::make_unique<WalkLevel>());
    return *walkLevels_[static_cast<std::size_t>(depth) - 1];
}

bool TNVLXRegistryCommon::skipSubKey(std::string_view rootName, std::string_view registryKeysTail,
                                     std::string_view key, std::string_view name,
                                     const std::string& filter, bool atRoot,
                                     std::string& scratch) const {
    if (filter.empty()) {
        if (registryKeysUpper_.empty())
            return false;
        scratch.assign(rootName);
        scratch += registryKeysTail;
        if (!matchesRegistryKeys(scratch))
            return false;
    }
    // An empty filter occurs nowhere. The filter is compared as given: it is upper case, and
    // a lower-case letter in it matches nothing, as against an upper-cased copy.
    const bool inKey = !filter.empty() && FindNoCase(key, filter) != std::string_view::npos;
    const bool inName = !filter.empty() && FindNoCase(name, filter) != std::string_view::npos;
    return !inKey && !inName && !name.empty() && (!atRoot || stop_.load());
}

void TNVLXRegistryCommon::progress() {
    const std::int64_t total = keyTotal_.load();
    const std::int64_t done = keysDone_.load();
    if (total <= 0)
        return;
    const std::int64_t before = (done - 1) * 100 / total;
    const std::int64_t now = done * 100 / total;
    if (before == now)
        return;
    NotifySectionProgress(static_cast<int>(std::min<std::int64_t>(now, 100)));
    // Short sections still show their progress (when a page shows it), unless the scan runs
    // without pauses (divisor 0).
    if (total < 10 && NotifyTarget() && PauseDivisor().load() != 0)
        for (int i = 0; i < 15; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void TNVLXRegistryCommon::WalkKeys(HKEY Root, const std::string& Key, bool Wow64, bool EnumValues,
                                   int Level, int MaxLevel, const std::string& Filter,
                                   bool CountOnly, int CountLevel) {
    const HKEY opened = std::exchange(walkOpened_, nullptr);
    const HKEY parent = std::exchange(walkParent_, nullptr);
    const std::string* const childName = std::exchange(walkParentChild_, nullptr);
    const int handedShared = std::exchange(walkShared_, -1);
    const HKEY handedDefault = std::exchange(walkDefault_, nullptr);
    if (Wow64 && !IsWow64())
        return;
    if (stop_.load())
        return;
    const DepthScope depth(walkDepth_);
    WalkLevel& level = walkLevel(walkDepth_);
    const std::string_view rootName = RootKeyNameView(Root);
    std::string& keyText = level.keyText;
    keyText.assign(rootName);
    keyText += '\\';
    keyText += Key;
    currentKeyText_ = keyText;
    if (IsProtectedRegistryKey(keyText)) {
        if (!CountOnly)
            ++keysDone_;
        return;
    }

    bool report = true;
    if (CountOnly) {
        if (Level == 0)
            ++keyTotal_;
        const std::int32_t total = keyTotal_.load();
        report = total % kReportEvery == 0;
        if (total % kCountPauseEvery == 0)
            Throttle();
    } else {
        ++VisitedCounter();
    }
    if (report) {
        Throttle();
        reportScanned(keyText);
    }
    if (IsExcluded(keyText))
        return;

    level.subKeyCount = 0;
    // Only keys that grant full access are entered. Kept open while the sub-keys are walked:
    // they open from it.
    const REGSAM access = KEY_ALL_ACCESS | view(Wow64);
    const RegKeyHandle owned = opened   ? RegKeyHandle()
                               : parent ? RegKeyHandle(parent, *childName, access)
                                        : RegKeyHandle(Root, Key, access);
    const HKEY key = opened ? opened : owned.get();
    // In the 64-bit pass, a key the default view opens as the same stored key (one both views
    // share) had its values and sub-keys examined in the default pass, which reached it through
    // the default-view keys above it: its problems are one problem, listed once. Below a key
    // the default view lacks, the default pass saw nothing, so nothing there is skipped.
    RegKeyHandle ownedDefault;
    HKEY defaultKey = handedDefault;
    bool shared = handedShared == 1;
    if (Wow64 && key && handedShared < 0 && !CountOnly) {
        ownedDefault = RegKeyHandle(Root, Key, KEY_QUERY_VALUE);
        defaultKey = ownedDefault.get();
        shared = defaultKey && RegIsSameKey(defaultKey, key);
    }
    if (key) {
        const bool listSubKeys = MaxLevel == 0 || Level + 1 <= MaxLevel;
        // Both counts in one call: nothing writes to the registry while a scan walks it.
        DWORD subKeyCount = 0, valueCount = 0;
        const bool counted =
            (listSubKeys || !CountOnly) &&
            RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, listSubKeys ? &subKeyCount : nullptr,
                             nullptr, nullptr, CountOnly ? nullptr : &valueCount, nullptr, nullptr,
                             nullptr, nullptr) == ERROR_SUCCESS;
        if (!CountOnly) {
            // The names are listed only to be visited or to count past 100 (few names are not
            // readable, so a key with at most 100 has no more readable ones).
            const bool visit = EnumValues && Key != kInstallerFoldersKey && !shared;
            const DWORD listed = counted ? valueCount : 0;
            if (visit || listed > 100)
                readValues(key, listed, level);
            else
                level.valueCount = 0;
            if (level.valueCount > 100)
                reportScanned(keyText);
            if (visit && level.valueCount > 0) {
                const WalkedKeyScope walked(Root, Key, Wow64, key);
                for (std::size_t i = 0; i < level.valueCount; ++i) {
                    if (stop_.load())
                        break;
                    const WalkLevel::Value& v = level.values[i];
                    ValueVisited(Root, Key, v.name, Level, v.dataType, Wow64);
                }
            }
        }
        if (listSubKeys && !stop_.load()) {
            readSubKeys(key, counted ? subKeyCount : 0, level);
            if (CountOnly) {
                // Tested on the path the sub-key's own walk tests, so that at a hive root
                // (empty Key) the count leaves out the same keys the scanning pass skips.
                std::int32_t added = static_cast<std::int32_t>(level.subKeyCount);
                for (std::size_t i = 0; i < level.subKeyCount; ++i) {
                    level.scratch.assign(rootName);
                    level.scratch += '\\';
                    if (!Key.empty()) {
                        level.scratch += Key;
                        level.scratch += '\\';
                    }
                    level.scratch += level.subKeys[i];
                    if (IsProtectedRegistryKey(level.scratch))
                        --added;
                }
                keyTotal_ += added;
                if (Level == CountLevel)
                    return;
            }
        }
    }

    if (!CountOnly && Level <= CountLevel + 1) {
        ++keysDone_;
        progress();
    }

    for (std::size_t i = 0; i < level.subKeyCount; ++i) {
        const std::string& name = level.subKeys[i];
        assignChildPath(level.child, Key, name);
        // Opened from this key before KeyVisited, which may read below it, and then walked.
        const RegKeyHandle child(key, name, access);
        RegKeyHandle childDefault;
        bool childShared = false;
        if (Wow64 && child && defaultKey && !CountOnly) {
            childDefault = RegKeyHandle(defaultKey, name, KEY_QUERY_VALUE);
            childShared = childDefault && RegIsSameKey(childDefault.get(), child.get());
        }
        if (!childShared) {
            const WalkedKeyScope walked(Root, level.child, Wow64, child.get());
            KeyVisited(Root, level.child, name, Level, Wow64);
        }
        if (skipSubKey(rootName, name, Key, name, Filter, Key.empty(), level.scratch))
            continue;
        if (child) {
            walkOpened_ = child.get();
            if (Wow64 && !CountOnly) {
                walkShared_ = childShared ? 1 : 0;
                walkDefault_ = childDefault.get();
            }
        } else {
            walkParent_ = key;
            walkParentChild_ = &name;
        }
        WalkKeys(Root, level.child, Wow64, EnumValues, Level + 1, MaxLevel, Filter, CountOnly,
                 CountLevel);
    }
}

void TNVLXRegistryCommon::WalkKeysRaw(HKEY Root, const std::string& Key, bool Wow64,
                                      bool EnumValues, int Level, int MaxLevel,
                                      const std::string& Filter) {
    const HKEY parent = std::exchange(walkParent_, nullptr);
    const std::string* const childName = std::exchange(walkParentChild_, nullptr);
    if (Wow64 && !IsWow64())
        return;
    if (stop_.load())
        return;
    NotifyWalkStarted(0);
    const DepthScope depth(walkDepth_);
    WalkLevel& level = walkLevel(walkDepth_);
    const std::string_view rootName = RootKeyNameView(Root);
    currentKeyText_.assign(rootName);
    currentKeyText_ += '\\';
    currentKeyText_ += Key;
    if (const std::int32_t v = VisitedCounter().load(); v != 0 && v % kReportEvery == 0)
        NotifyCurrentPath(currentKeyText_);

    // A sub-key opens from its parent's handle rather than along its whole path.
    const REGSAM access = KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | view(Wow64);
    const RegKeyHandle key =
        parent ? RegKeyHandle(parent, *childName, access) : RegKeyHandle(Root, Key, access);
    if (!key)
        return;
    DWORD subKeyCount = 0, valueCount = 0;
    LONG last = RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subKeyCount, nullptr,
                                 nullptr, &valueCount, nullptr, nullptr, nullptr, nullptr);
    const bool counted = last == ERROR_SUCCESS;

    if (counted && subKeyCount > 0) {
        char name[kRawKeyNameBuffer];
        for (DWORD i = 0; i < subKeyCount && !stop_.load(); ++i) {
            DWORD len = kRawKeyNameBuffer;
            last = RegEnumKeyExA(key.get(), i, name, &len, nullptr, nullptr, nullptr, nullptr);
            if (last != ERROR_SUCCESS)
                continue;
            level.name.assign(name, len);
            assignChildPath(level.child, Key, level.name);
            if (!EnumValues) {
                ++VisitedCounter();
                KeysCounted().store(true);
                NotifyScannedCount(VisitedCounter().load());
            }
            KeyVisited(Root, Key, level.name, Level, Wow64);
            if ((MaxLevel == 0 || Level + 1 < MaxLevel) &&
                !skipSubKey(rootName, level.child, Key, level.name, Filter, Key.empty(),
                            level.scratch)) {
                walkParent_ = key.get();
                walkParentChild_ = &level.name;
                WalkKeysRaw(Root, level.child, Wow64, EnumValues, Level + 1, MaxLevel, Filter);
            }
        }
    }

    if (EnumValues && counted && valueCount > 0 && !stop_.load()) {
        // One buffer per thread: the walk recurses and a zero-filled buffer per key was costly.
        thread_local std::vector<char> name(kRawValueNameBuffer);
        for (DWORD i = 0; i < valueCount && last == ERROR_SUCCESS && !stop_.load() &&
                          Key != kInstallerFoldersKey;
             ++i) {
            if (const std::int32_t v = ++VisitedCounter(); v % kReportEvery == 0)
                NotifyScannedCount(v);
            DWORD len = kRawValueNameBuffer;
            DWORD type = REG_NONE;
            last = RegEnumValueA(key.get(), i, name.data(), &len, nullptr, &type, nullptr, nullptr);
            if (last == ERROR_SUCCESS) {
                level.name.assign(name.data(), len);
                ValueVisited(Root, Key, level.name, Level, static_cast<int>(type), Wow64);
            }
        }
    }
}

void TNVLXRegistryCommon::CollectSubKeys(std::vector<std::string>& List, HKEY Root,
                                         const std::string& Key, bool Wow64) {
    const RegKeyHandle key(Root, Key, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | view(Wow64));
    if (!key)
        return;
    DWORD count = 0;
    if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    char name[kRawKeyNameBuffer];
    for (DWORD i = 0; i < count; ++i) {
        DWORD len = kRawKeyNameBuffer;
        if (RegEnumKeyExA(key.get(), i, name, &len, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            continue;
        const std::string child = childPath(Key, std::string(name, len));
        List.push_back(child);
        CollectSubKeys(List, Root, child, Wow64);
    }
}

} // namespace lx::common
