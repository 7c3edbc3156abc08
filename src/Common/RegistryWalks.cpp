#include "Common/ProtectedKeys.h"
#include "Common/RegKeyHandle.h"
#include "Common/RegistryCommon.h"
#include "Common/RootKeys.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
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

struct NamedValue {
    std::string name;
    int dataType;
};

// Every value name with its type, in enumeration order (names that cannot be read left out).
// The type comes with the name; only a name the ANSI form may not give back is asked for by
// name, as a lookup of that name would answer.
std::vector<NamedValue> valuesOf(HKEY key) {
    std::vector<NamedValue> out;
    DWORD count = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return out;
    out.reserve(count);
    thread_local std::vector<char> buf(kRawValueNameBuffer + 1);
    for (DWORD i = 0; i < count; ++i) {
        DWORD len = kRawValueNameBuffer + 1;
        DWORD type = REG_NONE;
        if (RegEnumValueA(key, i, buf.data(), &len, nullptr, &type, nullptr, nullptr) !=
            ERROR_SUCCESS)
            continue;
        std::string name(buf.data(), len);
        const bool plain = text::isAscii(name) && name.find('?') == std::string::npos;
        const int dataType = plain ? dataTypeFor(type) : dataTypeOf(key, name);
        out.push_back(NamedValue{std::move(name), dataType});
    }
    return out;
}

std::string childPath(const std::string& key, const std::string& name) {
    return key.empty() ? name : key + "\\" + name;
}

void reportScanned(const std::string& keyText) {
    KeysCounted().store(true);
    NotifyScannedCount(VisitedCounter().load());
    NotifyCurrentPath(keyText);
}

} // namespace

bool TNVLXRegistryCommon::skipSubKey(const std::string& registryKeysText,
                                     const std::string& keyUpper, const std::string& name,
                                     const std::string& filter, bool atRoot) const {
    if (filter.empty() && !matchesRegistryKeys(registryKeysText))
        return false;
    // An empty filter occurs nowhere.
    const bool inKey = !filter.empty() && keyUpper.find(filter) != std::string::npos;
    const bool inName = !filter.empty() && text::asciiUpper(name).find(filter) != std::string::npos;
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
    const HKEY parent = std::exchange(walkParent_, nullptr);
    const std::string* const childName = std::exchange(walkParentChild_, nullptr);
    if (Wow64 && !IsWow64())
        return;
    if (stop_.load())
        return;
    const std::string rootName = RootKeyName(Root);
    const std::string keyText = rootName + "\\" + Key;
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

    std::vector<std::string> subKeys;
    // Only keys that grant full access are entered. Kept open while the sub-keys are walked:
    // they open from it.
    const REGSAM access = KEY_ALL_ACCESS | view(Wow64);
    const RegKeyHandle key =
        parent ? RegKeyHandle(parent, *childName, access) : RegKeyHandle(Root, Key, access);
    {
        if (key && !CountOnly) {
            const std::vector<NamedValue> values = valuesOf(key.get());
            if (values.size() > 100)
                reportScanned(keyText);
            if (EnumValues && !values.empty() && Key != kInstallerFoldersKey) {
                const WalkedKeyScope walked(Root, Key, Wow64, key.get());
                for (const NamedValue& v : values) {
                    if (stop_.load())
                        break;
                    ValueVisited(Root, Key, v.name, Level, v.dataType, Wow64);
                }
            }
        }
        if (key && (MaxLevel == 0 || Level + 1 <= MaxLevel) && !stop_.load()) {
            subKeys = RegSubKeyNames(key.get());
            if (CountOnly) {
                // Tested on the path the sub-key's own walk tests, so that at a hive root
                // (empty Key) the count leaves out the same keys the scanning pass skips.
                std::int32_t added = static_cast<std::int32_t>(subKeys.size());
                for (const std::string& name : subKeys)
                    if (IsProtectedRegistryKey(rootName + "\\" + childPath(Key, name)))
                        --added;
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

    const std::string keyUpper = text::asciiUpper(Key);
    for (const std::string& name : subKeys) {
        const std::string child = childPath(Key, name);
        KeyVisited(Root, child, name, Level, Wow64);
        if (skipSubKey(rootName + name, keyUpper, name, Filter, Key.empty()))
            continue;
        walkParent_ = key.get();
        walkParentChild_ = &name;
        WalkKeys(Root, child, Wow64, EnumValues, Level + 1, MaxLevel, Filter, CountOnly,
                 CountLevel);
    }
}

void TNVLXRegistryCommon::WalkKeysRaw(HKEY Root, const std::string& Key, bool Wow64,
                                      bool EnumValues, int Level, int MaxLevel,
                                      const std::string& Filter) {
    if (Wow64 && !IsWow64())
        return;
    if (stop_.load())
        return;
    NotifyWalkStarted(0);
    const std::string rootName = RootKeyName(Root);
    currentKeyText_ = rootName + "\\" + Key;
    if (const std::int32_t v = VisitedCounter().load(); v != 0 && v % kReportEvery == 0)
        NotifyCurrentPath(currentKeyText_);

    const RegKeyHandle key(Root, Key, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | view(Wow64));
    if (!key)
        return;
    DWORD subKeyCount = 0, valueCount = 0;
    LONG last = RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &subKeyCount, nullptr,
                                 nullptr, &valueCount, nullptr, nullptr, nullptr, nullptr);
    const bool counted = last == ERROR_SUCCESS;

    if (counted && subKeyCount > 0) {
        const std::string keyUpper = text::asciiUpper(Key);
        char name[kRawKeyNameBuffer];
        for (DWORD i = 0; i < subKeyCount && !stop_.load(); ++i) {
            DWORD len = kRawKeyNameBuffer;
            last = RegEnumKeyExA(key.get(), i, name, &len, nullptr, nullptr, nullptr, nullptr);
            if (last != ERROR_SUCCESS)
                continue;
            const std::string subKey(name, len);
            const std::string child = childPath(Key, subKey);
            if (!EnumValues) {
                ++VisitedCounter();
                KeysCounted().store(true);
                NotifyScannedCount(VisitedCounter().load());
            }
            KeyVisited(Root, Key, subKey, Level, Wow64);
            if ((MaxLevel == 0 || Level + 1 < MaxLevel) &&
                !skipSubKey(rootName + child, keyUpper, subKey, Filter, Key.empty()))
                WalkKeysRaw(Root, child, Wow64, EnumValues, Level + 1, MaxLevel, Filter);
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
            if (last == ERROR_SUCCESS)
                ValueVisited(Root, Key, std::string(name.data(), len), Level,
                             static_cast<int>(type), Wow64);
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
