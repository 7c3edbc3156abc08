// The Win32 registry calls (ANSI variants) over the machine's registry: text in the ANSI code
// page at the call, UTF-8 names and UTF-16LE string data inside.

#include "platform/win32/RegistryApi.h"

#include "platform/registry/KernelObjects.h"
#include "platform/registry/Registry.h"
#include "platform/text/Encoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

using lx::platform::Event;
using lx::platform::isStringType;
using lx::platform::KernelObjects;
using lx::platform::Registry;
using lx::platform::RegKey;
using lx::platform::RegKeyInfo;
using lx::platform::RegValue;

namespace {

// Any dwOptions bit outside this mask makes RegCreateKeyExA fail with ERROR_INVALID_PARAMETER
// before the registry is touched.
constexpr DWORD kCreateOptions =
    REG_OPTION_VOLATILE | REG_OPTION_CREATE_LINK | 0x4 /* backup/restore */ | REG_OPTION_OPEN_LINK;

// Whether every byte is below 0x80, eight at a time: every name the calls hand out or take
// passes this test.
bool plainAscii(std::string_view s) {
    // memcpy reads each eight-byte block without needing aligned storage. The mask then tests the
    // top bit of all eight bytes in one AND. For "abcdefghij" one block is tested here and the
    // last two bytes in the tail loop.
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, sizeof word);
        if (word & 0x8080808080808080ull)
            return false;
    }
    // Tests the zero to seven bytes left over after the last full block.
    for (; i < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

// A null pointer gives an empty string, so optional names such as lpClass or a value name reach
// the registry as "".
std::string fromAnsi(LPCSTR s) {
    return s ? lx::text::ansiToUtf8(s) : std::string();
}

// A name or path handed to an A call, as UTF-8: ASCII text (nearly every name) is used where it
// stands instead of being copied.
class AnsiArg {
public:
    // A null pointer leaves the view empty. ASCII text is viewed in the caller's own buffer, so
    // the object must not outlive that buffer.
    explicit AnsiArg(LPCSTR s) {
        if (!s)
            return;
        view_ = s;
        if (!plainAscii(view_)) {
            converted_ = lx::text::ansiToUtf8(view_);
            view_ = converted_;
        }
    }
    // Copying is deleted because view_ may point into converted_, and a copy's view would still
    // point into the other object's string.
    AnsiArg(const AnsiArg&) = delete;
    AnsiArg& operator=(const AnsiArg&) = delete;
    std::string_view view() const { return view_; }

private:
    std::string converted_;
    std::string_view view_;
};

// The ANSI form of string data, the A calls' view of REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ:
// written into `out` as far as `capacity` allows. Both return its full size in bytes; this one
// takes text held a byte per unit, the next UTF-16LE.
DWORD copyAnsi(std::string_view ansi, LPBYTE out, DWORD capacity) {
    // Returns the full size even when it is cut short. For example, five bytes with capacity 3
    // copy three and return 5, and the caller compares that with the capacity.
    const auto n = static_cast<DWORD>(ansi.size());
    const DWORD fits = std::min(n, capacity);
    if (fits)
        std::memcpy(out, ansi.data(), fits);
    return n;
}

// The stored bytes are one unit each, a code point below 0x100. Under a UTF-8 ANSI code page
// non-ASCII units become multi-byte, so they go through a real conversion.
DWORD ansiFromNarrowData(std::string_view d, LPBYTE out, DWORD capacity) {
    if (lx::text::ansiIsUtf8() && !plainAscii(d)) {
        std::u16string units(d.begin(), d.end());
        // The range constructor may sign-extend a signed char, turning 0xE9 into 0xFFE9, so each
        // unit is set again from the unsigned byte.
        for (std::size_t i = 0; i < d.size(); ++i)
            units[i] = static_cast<unsigned char>(d[i]);
        return copyAnsi(lx::text::utf16ToAnsi(units), out, capacity);
    }
    // Here the ANSI text has exactly one byte per unit, so the size is the input size. Only the
    // copied prefix is mapped.
    const auto n = static_cast<DWORD>(d.size());
    const DWORD fits = std::min(n, capacity);
    if (fits)
        std::memcpy(out, d.data(), fits);
    // Units below 0x80 are their own ANSI bytes; the few others are looked up.
    for (DWORD i = 0; i < fits; ++i)
        if (out[i] >= 0x80)
            out[i] = static_cast<BYTE>(lx::text::unicodeToCp1252(out[i]));
    return n;
}

// Under a UTF-8 code page the whole text is converted at once. Otherwise each UTF-16LE unit gives
// exactly one byte. An odd trailing byte is dropped by the halving.
DWORD ansiFromUtf16Data(std::string_view d, LPBYTE out, DWORD capacity) {
    if (lx::text::ansiIsUtf8())
        return copyAnsi(lx::text::utf16ToAnsi(lx::text::bytesToUtf16(d)), out, capacity);
    const auto* p = reinterpret_cast<const unsigned char*>(d.data());
    const size_t units = d.size() / 2;
    DWORD n = 0;
    for (size_t i = 0; i < units; ++i) {
        // Little-endian: bytes 0x41 0x00 give unit 0x0041, which is 'A'.
        const unsigned u = p[2 * i] | p[2 * i + 1] << 8;
        BYTE c;
        if (u < 0x80) {
            c = static_cast<BYTE>(u);
        } else if (u >= 0xD800 && u < 0xDC00 && i + 1 < units && (p[2 * i + 3] & 0xFC) == 0xDC) {
            c = '?'; // a pair is one character the code page lacks
            // Skips the low surrogate, so the pair yields one output byte and adds one to the
            // count.
            ++i;
        } else {
            c = static_cast<BYTE>(lx::text::unicodeToCp1252(char32_t(u)));
        }
        // Bytes past the capacity are not written but are still counted, so the return value is
        // the size the whole text needs.
        if (n < capacity)
            out[n] = c;
        ++n;
    }
    return n;
}

// Hands a value's data out as RegQueryValueExA does: the size alone when there is no buffer,
// ERROR_MORE_DATA with the needed size when the buffer is short.
LONG copyData(const RegValue& v, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    // The type is reported even when the data then turns out not to fit.
    if (lpType)
        *lpType = v.type();
    // With no size pointer only the type can be returned; a buffer without a size is rejected.
    if (!lpcbData)
        return lpData ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    // With no buffer the capacity is 0, so the converters write nothing and only measure.
    const DWORD capacity = lpData ? *lpcbData : 0;
    DWORD size;
    if (v.narrow()) {
        size = ansiFromNarrowData(v.stored(), lpData, capacity);
    } else if (isStringType(v.type())) {
        size = ansiFromUtf16Data(v.stored(), lpData, capacity);
    } else {
        // Binary data is copied all or nothing. For example, a 4-byte REG_DWORD with a 2-byte
        // buffer copies nothing, sets the size to 4 and returns ERROR_MORE_DATA. String data
        // instead fills what fits.
        size = static_cast<DWORD>(v.stored().size());
        if (size <= capacity && size)
            std::memcpy(lpData, v.stored().data(), size);
    }
    *lpcbData = size;
    // A size-only query succeeds whatever the size.
    if (!lpData)
        return ERROR_SUCCESS;
    return size <= capacity ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

// Copies a name with its terminating zero into a buffer of `*cch` characters; on success
// `*cch` becomes the length without the zero.
LONG copyName(std::string_view utf8, LPSTR buf, LPDWORD cch) {
    // Converts only names that have non-ASCII characters; ASCII names are copied as they are.
    std::string converted;
    std::string_view ansi = utf8;
    if (!plainAscii(utf8)) {
        converted = lx::text::utf8ToAnsi(utf8);
        ansi = converted;
    }
    // On failure *cch is left unchanged. For example, "Run" needs *cch of at least 4: with 4 it
    // succeeds and *cch becomes 3, with 3 it returns ERROR_MORE_DATA.
    if (ansi.size() + 1 > *cch)
        return ERROR_MORE_DATA;
    std::memcpy(buf, ansi.data(), ansi.size());
    buf[ansi.size()] = '\0';
    *cch = static_cast<DWORD>(ansi.size());
    return ERROR_SUCCESS;
}

FILETIME toFiletime(lx::platform::FileTime t) {
    // Splits the 64-bit time into the low and high halves; 0x0000000100000002 gives low 2 and high
    // 1.
    return FILETIME{static_cast<DWORD>(t & 0xFFFFFFFFu), static_cast<DWORD>(t >> 32)};
}

} // namespace

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                   PHKEY phkResult) {
    // Of ulOptions only the open-link bit is passed on; all other bits are ignored.
    const AnsiArg subKey(lpSubKey);
    return Registry::forCall().openKey(hKey, subKey.view(), ulOptions & REG_OPTION_OPEN_LINK,
                                       samDesired, phkResult);
}

// Opens with MAXIMUM_ALLOWED access because this form takes no access mask.
LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    // Both null and "" name the key itself. The handle is only validated, and on success the
    // caller gets hKey back.
    if (!lpSubKey || !*lpSubKey) {
        // Windows hands back the same handle rather than a new one.
        if (LONG rc = Registry::forCall().checkHandle(hKey); rc != ERROR_SUCCESS)
            return rc;
        *phkResult = hKey;
        return ERROR_SUCCESS;
    }
    return Registry::forCall().openKey(hKey, fromAnsi(lpSubKey), 0, MAXIMUM_ALLOWED, phkResult);
}

// The reserved and security-attribute parameters are unnamed and ignored. A null lpClass becomes
// an empty class name.
LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR lpClass, DWORD dwOptions,
                     REGSAM samDesired, const void*, PHKEY phkResult, LPDWORD lpdwDisposition) {
    // Only a null sub-key is refused here; an empty one is passed on to createKey.
    if (!lpSubKey || (dwOptions & ~kCreateOptions))
        return ERROR_INVALID_PARAMETER;
    return Registry::forCall().createKey(hKey, fromAnsi(lpSubKey), fromAnsi(lpClass), dwOptions,
                                         samDesired, phkResult, lpdwDisposition);
}

LONG RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    // Nothing is created for an empty path, and RegOpenKeyA then hands back hKey itself.
    if (!lpSubKey || !*lpSubKey)
        return RegOpenKeyA(hKey, lpSubKey, phkResult);
    return Registry::forCall().createKey(hKey, fromAnsi(lpSubKey), {}, 0, MAXIMUM_ALLOWED,
                                         phkResult, nullptr);
}

LONG RegCloseKey(HKEY hKey) {
    return Registry::forCall().closeKey(hKey);
}

LONG RegFlushKey(HKEY hKey) {
    return Registry::forCall().flushKey(hKey);
}

LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved,
                      LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                      LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                      LPDWORD lpcbSecurityDescriptor, FILETIME* lpftLastWriteTime) {
    // A class buffer without its length is rejected before the key is looked up.
    if (lpReserved || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    RegKeyInfo info;
    // queryInfo is asked to work out maximum lengths only when the caller asked for one of them,
    // or for the class length alone. The last argument says whether the class name is wanted.
    const bool measure = lpcbMaxSubKeyLen || lpcbMaxClassLen || lpcbMaxValueNameLen ||
                         lpcbMaxValueLen || (lpcchClass && !lpClass);
    LONG rc = Registry::forCall().queryInfo(hKey, info, measure, lpClass || lpcchClass);
    if (rc != ERROR_SUCCESS)
        return rc;
    if (lpClass) {
        // If the class does not fit, the call fails with ERROR_MORE_DATA before any other output
        // is written.
        rc = copyName(info.className, lpClass, lpcchClass);
        if (rc != ERROR_SUCCESS)
            return rc;
    } else if (lpcchClass) {
        *lpcchClass = static_cast<DWORD>(lx::text::utf8ToAnsi(info.className).size());
    }
    // The counts are written only after the class name was copied successfully. The
    // security-descriptor size is always reported as 0.
    if (lpcSubKeys)
        *lpcSubKeys = info.subKeys;
    if (lpcbMaxSubKeyLen)
        *lpcbMaxSubKeyLen = info.maxSubKeyLen;
    if (lpcbMaxClassLen)
        *lpcbMaxClassLen = info.maxClassLen;
    if (lpcValues)
        *lpcValues = info.values;
    if (lpcbMaxValueNameLen)
        *lpcbMaxValueNameLen = info.maxValueNameLen;
    if (lpcbMaxValueLen)
        *lpcbMaxValueLen = info.maxValueLen;
    if (lpcbSecurityDescriptor)
        *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime)
        *lpftLastWriteTime = toFiletime(info.lastWrite);
    return ERROR_SUCCESS;
}

LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                   LPSTR lpClass, LPDWORD lpcchClass, FILETIME* lpftLastWriteTime) {
    if (!lpName || !lpcchName || lpReserved || (lpClass && !lpcchClass))
        return ERROR_INVALID_PARAMETER;
    return Registry::forCall().enumKey(
        hKey, dwIndex, [&](std::string_view name, const RegKey& key) -> LONG {
            if (lpClass) {
                DWORD cch = *lpcchClass;
                if (LONG rc = copyName(key.className(), lpClass, &cch); rc != ERROR_SUCCESS)
                    return rc;
                if (LONG rc = copyName(name, lpName, lpcchName); rc != ERROR_SUCCESS)
                    return rc;
                *lpcchClass = cch;
            } else if (LONG rc = copyName(name, lpName, lpcchName); rc != ERROR_SUCCESS) {
                return rc;
            }
            // The time is written only when every name copy succeeded.
            if (lpftLastWriteTime)
                *lpftLastWriteTime = toFiletime(key.lastWrite);
            return ERROR_SUCCESS;
        });
}

LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
    if (!lpName)
        return ERROR_INVALID_PARAMETER;
    return Registry::forCall().enumKey(hKey, dwIndex, [&](std::string_view name, const RegKey&) {
        // cchName is a by-value copy, so the length copyName writes back never reaches the caller.
        return copyName(name, lpName, &cchName);
    });
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                   LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (!lpValueName || !lpcchValueName || lpReserved)
        return ERROR_INVALID_PARAMETER;
    return Registry::forCall().enumValue(hKey, dwIndex, [&](const RegValue& v) -> LONG {
        // The name is copied first; a name that does not fit returns ERROR_MORE_DATA and no data
        // is copied. A null lpcbData is handled inside copyData.
        if (LONG rc = copyName(v.name(), lpValueName, lpcchValueName); rc != ERROR_SUCCESS)
            return rc;
        return copyData(v, lpType, lpData, lpcbData);
    });
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                      LPBYTE lpData, LPDWORD lpcbData) {
    // This check is made before the value is looked up, so a bad pair fails even for a missing
    // value.
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    // A null value name gives an empty view.
    const AnsiArg name(lpValueName);
    return Registry::forCall().queryValue(hKey, name.view(), [&](const RegValue& v) {
        return copyData(v, lpType, lpData, lpcbData);
    });
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData,
                    DWORD cbData) {
    // A null buffer with a size of 0 stores empty data.
    if (!lpData && cbData)
        return ERROR_INVALID_PARAMETER;
    std::string_view raw(reinterpret_cast<const char*>(lpData), lpData ? cbData : 0);
    // String types are stored as UTF-16LE: all cbData ANSI bytes are converted together. Other
    // types keep the caller's bytes unchanged.
    std::string data = isStringType(dwType) ? lx::text::utf16ToBytes(lx::text::ansiToUtf16(raw))
                                            : std::string(raw);
    return Registry::forCall().setValue(hKey, fromAnsi(lpValueName), dwType, std::move(data));
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    // This form asks for no view flags. The Ex form passes on only the two WOW64 view bits of
    // samDesired.
    return Registry::forCall().deleteKey(hKey, fromAnsi(lpSubKey), 0);
}

LONG RegDeleteKeyExA(HKEY hKey, LPCSTR lpSubKey, REGSAM samDesired, DWORD) {
    if (!lpSubKey)
        return ERROR_INVALID_PARAMETER;
    return Registry::forCall().deleteKey(hKey, fromAnsi(lpSubKey),
                                         samDesired & (KEY_WOW64_64KEY | KEY_WOW64_32KEY));
}

// A null value name becomes an empty name.
LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    return Registry::forCall().deleteValue(hKey, fromAnsi(lpValueName));
}

// The security-attributes parameter is ignored.
LONG RegSaveKeyA(HKEY hKey, LPCSTR lpFile, const void*) {
    if (!lpFile)
        return ERROR_INVALID_PARAMETER;
    return Registry::forCall().saveKey(hKey, fromAnsi(lpFile));
}

// A null lpSubKey becomes an empty path, and replaceKey then targets the key hKey names.
LONG RegReplaceKeyA(HKEY hKey, LPCSTR lpSubKey, LPCSTR lpNewFile, LPCSTR lpOldFile) {
    if (!lpNewFile || !lpOldFile)
        return ERROR_INVALID_PARAMETER;
    return Registry::forCall().replaceKey(hKey, fromAnsi(lpSubKey), fromAnsi(lpNewFile),
                                          fromAnsi(lpOldFile));
}

LONG RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree, DWORD dwNotifyFilter, HANDLE hEvent,
                             BOOL fAsynchronous) {
    Registry& registry = Registry::forCall();
    if (fAsynchronous) {
        if (!hEvent)
            return ERROR_INVALID_PARAMETER;
        // A handle that is not an Event in the kernel object table gives ERROR_INVALID_HANDLE.
        auto event = KernelObjects::instance().getAs<Event>(hEvent);
        if (!event)
            return ERROR_INVALID_HANDLE;
        // The caller's event is handed to the registry; the call returns without waiting.
        return registry.notifyChange(hKey, bWatchSubtree != 0, dwNotifyFilter, std::move(event));
    }
    // Synchronous: wait for the change (or the handle's closing) on a private event.
    auto event = std::make_shared<Event>(true, false);
    LONG rc = registry.notifyChange(hKey, bWatchSubtree != 0, dwNotifyFilter, event);
    if (rc != ERROR_SUCCESS)
        return rc;
    std::shared_ptr<lx::platform::Waitable> waitable = event;
    // Waits on the single event with no time limit. The wait's result is not checked, so the call
    // reports success once the wait returns.
    lx::platform::waitForObjects({&waitable, 1}, false, INFINITE);
    return ERROR_SUCCESS;
}

bool RegIsSameKey(HKEY a, HKEY b) {
    return Registry::forCall().sameKey(a, b);
}

bool IsWow64() {
    return Registry::forCall().isWin64();
}
