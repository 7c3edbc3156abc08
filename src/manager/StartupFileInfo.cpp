/*
 * Gathers what the file-properties dialog shows for one file: its last write time in local time,
 * day first, and the version strings that kVersionRows names, read from the file's version
 * resource. Each step that fails returns what was gathered so far, so a file without a version
 * resource still gets its date.
 */
#include "manager/StartupFileInfo.h"

#include "platform/win32/FileApi.h"
#include "platform/win32/VersionApi.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace lx::manager {

// Only spaces are dropped: "Original FileName" becomes "OriginalFileName".
std::string VersionKey(std::string_view rowName) {
    std::string key;
    for (char c : rowName)
        if (c != ' ')
            key += c;
    return key;
}

std::string StartupFileInfo::String(std::string_view key) const {
    const auto it = Strings.find(std::string(key));
    // A key that is missing gives an empty string.
    return it == Strings.end() ? std::string() : it->second;
}

StartupFileInfo ReadStartupFileInfo(const std::string& path) {
    StartupFileInfo info;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        FILETIME local{};
        SYSTEMTIME t{};
        if (FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) &&
            FileTimeToSystemTime(&local, &t)) {
            char text[32];
            std::snprintf(text, sizeof text, "%02u/%02u/%04u %02u:%02u:%02u", t.wDay, t.wMonth,
                          t.wYear, t.wHour, t.wMinute, t.wSecond);
            info.FileDateTime = text;
        }
    }
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0)
        return info;
    std::vector<char> block(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, block.data()))
        return info;
    void* translation = nullptr;
    UINT length = 0;
    // The translation table holds 16-bit language and code-page pairs. Fewer than 4 bytes means
    // there is no pair; when pairs exist, only the first one is used.
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translation, &length) ||
        length < 4)
        return info;
    std::uint16_t pair[2];
    std::memcpy(pair, translation, 4);
    char prefix[40];
    // Each value is printed as four hex digits, so a pair 0x0001, 0x0002 gives the prefix
    // "\StringFileInfo\00010002\".
    std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\", pair[0], pair[1]);
    for (std::string_view row : kVersionRows) {
        const std::string key = VersionKey(row);
        void* value = nullptr;
        UINT chars = 0;
        if (VerQueryValueA(block.data(), (prefix + key).c_str(), &value, &chars) && value)
            info.Strings[key] = static_cast<const char*>(value);
    }
    return info;
}

} // namespace lx::manager
