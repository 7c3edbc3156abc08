#include "Common/NoCaseText.h"
#include "Common/PathCuts.h"
#include "Common/RegKeyHandle.h"
#include "Common/RegistryCommon.h"
#include "Common/WalkedKey.h"

#include <cstring>
#include <vector>

namespace lx::common {

namespace {

constexpr DWORD kRawBuffer = 1001;

REGSAM view(bool wow64) {
    return wow64 ? KEY_WOW64_64KEY : 0;
}

// A string value's data up to its first zero; empty for other types or on any failure.
std::string readString(HKEY key, const std::string& name) {
    {
        // Most texts fit: one call instead of asking for the size first.
        char small[512];
        DWORD type = REG_NONE, size = sizeof small - 1;
        const LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(small), &size);
        if (rc != ERROR_SUCCESS && rc != ERROR_MORE_DATA)
            return {};
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            return {};
        if (rc == ERROR_SUCCESS) {
            small[size] = '\0';
            return std::string(small);
        }
    }
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = REG_NONE, size = 0;
        if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return {};
        if (type != REG_SZ && type != REG_EXPAND_SZ)
            return {};
        std::vector<char> buf(size + 1, '\0');
        const LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(buf.data()), &size);
        if (rc == ERROR_MORE_DATA)
            continue; // changed in between; ask again
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
            return {};
        return std::string(buf.data());
    }
    return {};
}

// Leading quote off; arguments after ".EXE" off when unquoted; then everything from a quote on.
// A rundll32 line keeps its arguments: the library it loads is what may be missing.
void trimCommand(std::string& t) {
    if (t.empty())
        return;
    if (t.front() == '"')
        t.erase(0, 1);
    if (IsRundllCommand(t))
        return;
    if (t.find('"') == std::string::npos) {
        const auto exe = FindNoCase(t, ".EXE");
        if (exe != std::string::npos)
            if (const auto blank = t.find(' ', exe); blank != std::string::npos)
                t.erase(blank);
    }
    if (const auto quote = t.find('"'); quote != std::string::npos)
        t.erase(quote);
}

std::string readRaw(HKEY root, const std::string& keyPath, const std::string& name, bool wow64) {
    const RegKeyHandle key(root, keyPath, KEY_READ | view(wow64));
    if (!key)
        return {};
    return TNVLXRegistryCommon::ReadRawValueText(key.get(), name);
}

} // namespace

std::string TNVLXRegistryCommon::ReadRawValueText(HKEY Key, const std::string& name) {
    BYTE buf[kRawBuffer + 1];
    DWORD type = REG_NONE, size = kRawBuffer;
    if (RegQueryValueExA(Key, name.c_str(), nullptr, &type, buf, &size) != ERROR_SUCCESS ||
        size == 0)
        return {};
    buf[size] = 0; // the text ends at the data's first zero or its end
    if (type == REG_DWORD && size >= sizeof(DWORD)) {
        DWORD v = 0;
        std::memcpy(&v, buf, sizeof v);
        return std::to_string(v);
    }
    if (type == REG_QWORD && size >= sizeof(ULONGLONG)) {
        ULONGLONG v = 0;
        std::memcpy(&v, buf, sizeof v);
        return std::to_string(v);
    }
    return std::string(reinterpret_cast<const char*>(buf));
}

std::string TNVLXRegistryCommon::ReadValueText(HKEY Root, const std::string& Key,
                                               const std::string& ValueName, bool Wow64, bool Raw) {
    if (Raw)
        return readRaw(Root, Key, ValueName, Wow64);
    // Full access in both views, as the walks ask; a key granting less reads as empty.
    std::string t;
    std::string_view below;
    if (const HKEY walked = WalkedKey::findAt(Root, Key, Wow64, below)) {
        if (below.empty()) {
            t = readString(walked, ValueName);
        } else {
            const RegKeyHandle key(walked, std::string(below), KEY_ALL_ACCESS | view(Wow64));
            if (!key)
                return {};
            t = readString(key.get(), ValueName);
        }
    } else {
        const RegKeyHandle key(Root, Key, KEY_ALL_ACCESS | view(Wow64));
        if (!key)
            return {};
        t = readString(key.get(), ValueName);
    }
    trimCommand(t);
    return t;
}

} // namespace lx::common
