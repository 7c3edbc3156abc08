#include "platform/registry/TRegistry.h"

#include "platform/registry/Registry.h"
#include "platform/text/Encoding.h"
#include "platform/win32/RegistryApi.h"

#include <cstring>

namespace lx::platform {

namespace {

constexpr REGSAM kViewFlags = KEY_WOW64_64KEY | KEY_WOW64_32KEY;
constexpr REGSAM kReadRights = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS;

bool isRelative(const std::string& key) {
    return key.empty() || key.front() != '\\';
}

std::string stripRoot(const std::string& key) {
    return isRelative(key) ? key : key.substr(1);
}

TRegDataType toRegData(DWORD type) {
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

[[noreturn]] void readError(const std::string& name) {
    throw ERegistryException("Invalid data type for '" + name + "'");
}

[[noreturn]] void getDataFailed(const std::string& name) {
    throw ERegistryException("Failed to get data for '" + name + "'");
}

} // namespace

TRegistry::TRegistry() = default;

TRegistry::TRegistry(REGSAM access) : access_(access) {}

TRegistry::~TRegistry() {
    CloseKey();
}

void TRegistry::SetRootKey(HKEY root) {
    if (root == rootKey_)
        return;
    rootKey_ = root;
    CloseKey();
}

HKEY TRegistry::BaseKey(bool relative) const {
    return (!currentKey_ || !relative) ? rootKey_ : currentKey_;
}

void TRegistry::ChangeKey(HKEY key, const std::string& path) {
    CloseKey();
    currentKey_ = key;
    currentPath_ = path;
}

void TRegistry::CloseKey() {
    if (currentKey_)
        RegCloseKey(currentKey_);
    currentKey_ = nullptr;
    currentPath_.clear();
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    const bool relative = isRelative(key);
    std::string s = stripRoot(key);
    HKEY opened = nullptr;
    LONG rc;
    if (!canCreate || s.empty()) {
        rc = RegOpenKeyExA(BaseKey(relative), s.c_str(), 0, access_, &opened);
    } else {
        DWORD disposition = 0;
        rc = RegCreateKeyExA(BaseKey(relative), s.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                             access_, nullptr, &opened, &disposition);
    }
    if (rc != ERROR_SUCCESS)
        return false;
    if (currentKey_ && relative)
        s = currentPath_ + "\\" + s;
    ChangeKey(opened, s);
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
    const bool relative = isRelative(key);
    std::string s = stripRoot(key);
    const REGSAM view = access_ & kViewFlags;
    for (REGSAM rights : {KEY_READ, kReadRights, KEY_QUERY_VALUE}) {
        HKEY opened = nullptr;
        if (RegOpenKeyExA(BaseKey(relative), s.c_str(), 0, rights | view, &opened) ==
            ERROR_SUCCESS) {
            if (currentKey_ && relative)
                s = currentPath_ + "\\" + s;
            ChangeKey(opened, s);
            return true;
        }
    }
    return false;
}

void TRegistry::CreateKey(const std::string& key) {
    const bool relative = isRelative(key);
    const std::string s = stripRoot(key);
    HKEY created = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(BaseKey(relative), s.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access_,
                        nullptr, &created, &disposition) != ERROR_SUCCESS)
        throw ERegistryException("Failed to create key " + key);
    RegCloseKey(created);
}

HKEY TRegistry::GetKey(const std::string& key, REGSAM access) const {
    const bool relative = isRelative(key);
    const std::string s = stripRoot(key);
    HKEY opened = nullptr;
    if (RegOpenKeyExA(BaseKey(relative), s.c_str(), 0, access, &opened) != ERROR_SUCCESS)
        return nullptr;
    return opened;
}

std::vector<std::string> TRegistry::GetKeyNames() const {
    std::vector<std::string> names;
    DWORD count = 0, maxLen = 0;
    if (!currentKey_ ||
        RegQueryInfoKeyA(currentKey_, nullptr, nullptr, nullptr, &count, &maxLen, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return names;
    std::string buf(maxLen + 1, '\0');
    for (DWORD i = 0; i < count; ++i) {
        DWORD len = maxLen + 1;
        if (RegEnumKeyExA(currentKey_, i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr) ==
            ERROR_SUCCESS)
            names.emplace_back(buf.data(), len);
    }
    return names;
}

std::vector<std::string> TRegistry::GetValueNames() const {
    std::vector<std::string> names;
    DWORD count = 0, maxLen = 0;
    if (!currentKey_ ||
        RegQueryInfoKeyA(currentKey_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &maxLen, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return names;
    std::string buf(maxLen + 1, '\0');
    for (DWORD i = 0; i < count; ++i) {
        DWORD len = maxLen + 1;
        if (RegEnumValueA(currentKey_, i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr) ==
            ERROR_SUCCESS)
            names.emplace_back(buf.data(), len);
    }
    return names;
}

bool TRegistry::HasSubKeys() const {
    DWORD count = 0;
    return currentKey_ &&
           RegQueryInfoKeyA(currentKey_, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           count > 0;
}

TRegDataType TRegistry::GetDataType(const std::string& name) const {
    DWORD type = REG_NONE, size = 0;
    if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS)
        return rdUnknown;
    return toRegData(type);
}

int TRegistry::GetDataSize(const std::string& name) const {
    DWORD type = REG_NONE, size = 0;
    if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS)
        return -1;
    return static_cast<int>(size);
}

bool TRegistry::ValueExists(const std::string& name) const {
    return GetDataSize(name) >= 0;
}

bool TRegistry::KeyExists(const std::string& key) {
    HKEY opened = GetKey(key, kReadRights | (access_ & kViewFlags));
    if (!opened)
        return false;
    RegCloseKey(opened);
    return true;
}

std::string TRegistry::ReadString(const std::string& name) const {
    const int len = GetDataSize(name);
    if (len <= 0)
        return {};
    std::string buf(static_cast<size_t>(len), '\0');
    DWORD type = REG_NONE, size = static_cast<DWORD>(len);
    if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type,
                         reinterpret_cast<LPBYTE>(buf.data()), &size) != ERROR_SUCCESS)
        getDataFailed(name);
    const TRegDataType data = toRegData(type);
    if (data != rdString && data != rdExpandString)
        readError(name);
    buf.resize(std::min<size_t>(size, std::strlen(buf.c_str())));
    return buf;
}

int TRegistry::ReadInteger(const std::string& name) const {
    std::int32_t value = 0;
    DWORD type = REG_NONE, size = sizeof value;
    if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type,
                         reinterpret_cast<LPBYTE>(&value), &size) != ERROR_SUCCESS)
        getDataFailed(name);
    if (toRegData(type) != rdInteger)
        readError(name);
    return value;
}

bool TRegistry::ReadBool(const std::string& name) const {
    return ReadInteger(name) != 0;
}

int TRegistry::ReadBinaryData(const std::string& name, void* buffer, int bufSize) const {
    DWORD type = REG_NONE, size = 0;
    if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS)
        return 0;
    const TRegDataType data = toRegData(type);
    if ((data != rdBinary && data != rdUnknown) || static_cast<int>(size) > bufSize)
        readError(name);
    if (RegQueryValueExA(currentKey_, name.c_str(), nullptr, &type, static_cast<LPBYTE>(buffer),
                         &size) != ERROR_SUCCESS)
        getDataFailed(name);
    return static_cast<int>(size);
}

void TRegistry::PutData(const std::string& name, const void* data, DWORD size, DWORD type) {
    if (RegSetValueExA(currentKey_, name.c_str(), 0, type, static_cast<const BYTE*>(data), size) !=
        ERROR_SUCCESS)
        throw ERegistryException("Failed to set data for '" + name + "'");
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    PutData(name, value.c_str(), static_cast<DWORD>(value.size() + 1), REG_SZ);
}

void TRegistry::WriteExpandString(const std::string& name, const std::string& value) {
    PutData(name, value.c_str(), static_cast<DWORD>(value.size() + 1), REG_EXPAND_SZ);
}

void TRegistry::WriteInteger(const std::string& name, int value) {
    const std::int32_t v = value;
    PutData(name, &v, sizeof v, REG_DWORD);
}

void TRegistry::WriteBool(const std::string& name, bool value) {
    WriteInteger(name, value);
}

void TRegistry::WriteBinaryData(const std::string& name, const void* buffer, int bufSize) {
    PutData(name, buffer, static_cast<DWORD>(bufSize), REG_BINARY);
}

bool TRegistry::DeleteValue(const std::string& name) {
    return RegDeleteValueA(currentKey_, name.c_str()) == ERROR_SUCCESS;
}

bool TRegistry::DeleteKey(const std::string& key) {
    const bool relative = isRelative(key);
    const std::string s = stripRoot(key);
    // Removed inside the registry, sub-keys first, so that names the code page lacks (which
    // the ANSI calls cannot name) do not keep their parents alive.
    return Registry::forCall().deleteTree(BaseKey(relative), text::ansiToUtf8(s),
                                          access_ & kViewFlags) == ERROR_SUCCESS;
}

std::string TRegistry::FullPath(const std::string& key) const {
    std::string s = stripRoot(key);
    if (isRelative(key) && currentKey_ && !currentPath_.empty())
        s = currentPath_ + "\\" + s;
    while (!s.empty() && s.back() == '\\')
        s.pop_back();
    return text::asciiUpper(s);
}

void TRegistry::MoveKey(const std::string& oldName, const std::string& newName, bool deleteOld) {
    if (!KeyExists(oldName) || KeyExists(newName))
        return;
    const std::string from = FullPath(oldName), to = FullPath(newName);
    if (to.size() > from.size() && to.compare(0, from.size(), from) == 0 && to[from.size()] == '\\')
        return; // a copy into itself would never end
    HKEY src = GetKey(oldName, access_);
    if (!src)
        return;
    CreateKey(newName);
    HKEY dst = GetKey(newName, access_);
    if (dst) {
        // Copied inside the registry: names and texts the code page lacks survive.
        const bool copied = Registry::forCall().copyTree(src, dst) == ERROR_SUCCESS;
        RegCloseKey(dst);
        // The old key goes only once its copy is complete.
        if (deleteOld && copied)
            DeleteKey(oldName);
    }
    RegCloseKey(src);
}

} // namespace lx::platform
