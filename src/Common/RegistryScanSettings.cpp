#include "Common/RegistryScanSettings.h"

#include "Common/RegKeyHandle.h"

#include <vector>

namespace lx::common {

std::string RegistryScanSettings::read(const char* valueName) {
    const RegKeyHandle key(HKEY_CURRENT_USER, kOptionsKey, KEY_QUERY_VALUE);
    if (!key)
        return {};
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0)
        return {};
    std::vector<char> buf(size + 1, '\0');
    if (RegQueryValueExA(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(buf.data()),
                         &size) != ERROR_SUCCESS)
        return {};
    return std::string(buf.data()); // up to the first zero, as a string read stops there
}

} // namespace lx::common
