/*
 * Reads the hive list key and turns each value name into a root key plus a lower-cased hive name,
 * and each value's device path into a drive path. ReadString fetches one value by index.
 * DevicePathToDosPath maps the device path through the drive letters' device targets, and under
 * WOW64 ThroughSysnative rewrites the path before the file's existence is checked.
 */
#include "defrag/HiveList.h"

#include "Common/PathProbe.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/RegistryApi.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace lx::defrag {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// The first "\System32\" (any case) becomes "\Sysnative\".
std::string ThroughSysnative(std::string file) {
    // The search runs on an upper-cased copy, and the replacement uses that offset in the
    // original; this works because upper keeps the length. "C:\Windows\system32\config\SAM"
    // becomes "C:\Windows\Sysnative\config\SAM".
    const std::string key = "\\SYSTEM32\\";
    const auto at = upper(file).find(key);
    if (at != std::string::npos)
        file.replace(at, key.size(), "\\Sysnative\\");
    return file;
}

std::string ReadString(HKEY key, DWORD index, std::string& name) {
    char nameBuf[16384];
    DWORD nameLen = sizeof nameBuf;
    DWORD type = 0;
    DWORD dataLen = 0;
    // The first call passes no data buffer and only learns the data length. The second call reads
    // into a buffer one byte larger, and trailing NULs are then stripped. Either failure returns
    // an empty string.
    if (RegEnumValueA(key, index, nameBuf, &nameLen, nullptr, &type, nullptr, &dataLen) !=
        ERROR_SUCCESS)
        return {};
    name.assign(nameBuf, nameLen);
    std::string data(dataLen + 1, '\0');
    nameLen = sizeof nameBuf;
    DWORD size = dataLen;
    if (RegEnumValueA(key, index, nameBuf, &nameLen, nullptr, &type,
                      reinterpret_cast<BYTE*>(data.data()), &size) != ERROR_SUCCESS)
        return {};
    data.resize(size);
    while (!data.empty() && data.back() == '\0')
        data.pop_back();
    return data;
}

} // namespace

std::string DevicePathToDosPath(const std::string& devicePath) {
    std::vector<char> names(40000, '\0');
    // With a null name, QueryDosDevice fills the buffer with every device name, each
    // NUL-terminated and ending in an empty name, which stops the loop.
    if (QueryDosDeviceA(nullptr, names.data(), static_cast<DWORD>(names.size())) == 0)
        return {};
    for (const char* name = names.data(); *name; name += std::char_traits<char>::length(name) + 1) {
        const std::string drive = name;
        // Only names whose second character is ':' (drive letters such as "C:") are considered.
        if (drive.size() < 2 || drive[1] != ':')
            continue;
        char target[1024] = {};
        if (QueryDosDeviceA(drive.c_str(), target, sizeof target) == 0)
            continue;
        const std::string volume = target;
        if (volume.empty() || devicePath.compare(0, volume.size(), volume) != 0)
            continue;
        if (devicePath.size() > volume.size() && devicePath[volume.size()] != '\\')
            continue;
        // With C: targeting "\Device\HarddiskVolume1", the path "\Device\HarddiskVolume1\Windows"
        // becomes "C:\Windows".
        return drive + devicePath.substr(volume.size());
    }
    return {};
}

TArrayOfHiveInfo BuildHiveList(std::vector<TSkippedHive>* skipped) {
    HKEY list = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\hivelist", 0,
                      KEY_READ, &list) != ERROR_SUCCESS)
        throw EHiveListError(kHiveListUnreadableText);
    TArrayOfHiveInfo hives;
    for (DWORD index = 0;; ++index) {
        DWORD type = 0;
        char probe[16384];
        DWORD probeLen = sizeof probe;
        // This call only tests whether a value exists at this index; the first failure ends the
        // enumeration.
        if (RegEnumValueA(list, index, probe, &probeLen, nullptr, &type, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        std::string name;
        const std::string device = ReadString(list, index, name);
        const std::string upperName = upper(name);
        // Any name containing BCD or HARDWARE anywhere, in any case, is dropped, and no skipped
        // entry is recorded for it.
        if (upperName.find("BCD") != std::string::npos ||
            upperName.find("HARDWARE") != std::string::npos)
            continue;
        const std::string lowerName = lower(name);
        HKEY root = nullptr;
        if (lowerName.starts_with("\\registry\\machine"))
            root = HKEY_LOCAL_MACHINE;
        else if (lowerName.starts_with("\\registry\\user"))
            root = HKEY_USERS;
        if (!root)
            continue;
        std::string file = DevicePathToDosPath(device);
        // An empty device string, whether from a failed read or an empty value, is dropped without
        // a skipped entry.
        if (file.empty()) {
            if (skipped && !device.empty())
                skipped->push_back({name, "no drive holds " + device});
            continue;
        }
        if (IsWow64())
            file = ThroughSysnative(file);
        if (!common::FileExists(file)) {
            if (skipped)
                skipped->push_back({name, "the file " + file + " does not exist"});
            continue;
        }
        THiveInfo hive;
        // The last path component: "\REGISTRY\MACHINE\SOFTWARE" gives "software".
        hive.name = lowerName.substr(lowerName.find_last_of('\\') + 1);
        hive.file = file;
        hive.root = root;
        hives.push_back(std::move(hive));
    }
    RegCloseKey(list);
    return hives;
}

} // namespace lx::defrag
