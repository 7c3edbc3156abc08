/*
 * Reads and writes the editor's LastKey string value under the current user's Regedit key,
 * converting between the stored data and UTF-8 text and parsing that text into a key path.
 */
#include "regedit/LastKey.h"

#include "Common/RegKeyHandle.h"
#include "regedit/ValueText.h"

namespace lx::regedit {

std::optional<std::string> readLastKeyText() {
    common::RegKeyHandle key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kRegeditKey, 0, KEY_QUERY_VALUE, key.out()) !=
        ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = REG_NONE;
    DWORD size = 0;
    // A first query without a buffer gets the type and byte size; any type other than REG_SZ or
    // REG_EXPAND_SZ counts as absent.
    if (RegQueryValueExA(key.get(), kLastKeyValue, nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    std::string data(size, '\0');
    if (RegQueryValueExA(key.get(), kLastKeyValue, nullptr, &type,
                         reinterpret_cast<LPBYTE>(data.data()), &size) != ERROR_SUCCESS)
        return std::nullopt;
    // The second call stores in size the bytes it actually wrote, which can differ from the first
    // answer.
    data.resize(size);
    return stringFromData(data);
}

std::optional<RegKeyPath> readLastKey() {
    const auto text = readLastKeyText();
    if (!text)
        return std::nullopt;
    return parseKeyPath(*text);
}

LONG writeLastKey(const RegKeyPath& path) {
    common::RegKeyHandle key;
    // Opens the key or creates it when missing; a failure's code is returned as is.
    if (LONG rc =
            RegCreateKeyExA(HKEY_CURRENT_USER, kRegeditKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_SET_VALUE, nullptr, key.out(), nullptr);
        rc != ERROR_SUCCESS)
        return rc;
    const std::string data = dataFromString(path.displayPath());
    return RegSetValueExA(key.get(), kLastKeyValue, 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size()));
}

} // namespace lx::regedit
