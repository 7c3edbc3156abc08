/*
 * Reads typed registry values for the uninstall list. Text values of REG_SZ or REG_EXPAND_SZ type
 * are cut at their first zero. DWORD and QWORD numbers are widened to 64 bits.
 */
#include "manager/UninstallValues.h"

#include "platform/win32/RegistryApi.h"

#include <cstring>
#include <vector>

namespace lx::manager {

std::optional<std::string> ReadTextValue(HKEY key, const char* name) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return std::nullopt;
    // The size is asked for first, and the buffer is one byte larger than reported, so a zero
    // follows even text stored without a terminator.
    std::vector<char> buffer(size + 1, '\0');
    DWORD got = size;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // Up to the first zero: stored texts may lack their terminator or carry several.
    return std::string(buffer.data(), strnlen(buffer.data(), got));
}

std::optional<std::int64_t> ReadNumberValue(HKEY key, const char* name) {
    DWORD type = 0, size = 8;
    unsigned char data[8] = {};
    if (RegQueryValueExA(key, name, nullptr, &type, data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    // A DWORD is read as signed 32-bit, so 0xFFFFFFFF becomes -1. Any other type or size, or data
    // larger than 8 bytes, gives no value.
    if (type == REG_DWORD && size == 4) {
        std::int32_t v;
        std::memcpy(&v, data, 4);
        return v;
    }
    if (type == REG_QWORD && size == 8) {
        std::int64_t v;
        std::memcpy(&v, data, 8);
        return v;
    }
    return std::nullopt;
}

} // namespace lx::manager
