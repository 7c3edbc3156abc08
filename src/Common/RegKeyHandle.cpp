#include "Common/RegKeyHandle.h"

namespace lx::common {

namespace {

// Longest names the registry allows, plus the terminating zero.
constexpr DWORD kKeyNameBuffer = 256;
constexpr DWORD kValueNameBuffer = 16384;

bool counts(HKEY key, DWORD* subKeys, DWORD* values) {
    return RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, subKeys, nullptr, nullptr, values,
                            nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

} // namespace

std::vector<std::string> RegSubKeyNames(HKEY key) {
    std::vector<std::string> names;
    DWORD count = 0;
    if (!counts(key, &count, nullptr))
        return names;
    char buf[kKeyNameBuffer];
    for (DWORD i = 0; i < count; ++i) {
        DWORD len = kKeyNameBuffer;
        if (RegEnumKeyExA(key, i, buf, &len, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            names.emplace_back(buf, len);
    }
    return names;
}

std::vector<std::string> RegValueNames(HKEY key) {
    std::vector<std::string> names;
    DWORD count = 0;
    if (!counts(key, nullptr, &count))
        return names;
    // Filled before each read, so neither zeroed nor made anew per key.
    thread_local std::vector<char> buf(kValueNameBuffer);
    for (DWORD i = 0; i < count; ++i) {
        DWORD len = kValueNameBuffer;
        if (RegEnumValueA(key, i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr) ==
            ERROR_SUCCESS)
            names.emplace_back(buf.data(), len);
    }
    return names;
}

} // namespace lx::common
