#include "backup/RegistrySink.h"

#include "platform/registry/Registry.h"

namespace lx::backup {

namespace {
REGSAM viewFlag(bool view64) {
    return view64 ? KEY_WOW64_64KEY : 0;
}
} // namespace

RegistrySink::RegistrySink(bool view64, bool textOrder)
    : registry_(platform::Registry::forCall()), view64_(view64), textOrder_(textOrder) {}

RegistrySink::~RegistrySink() {
    close();
}

void RegistrySink::close() {
    if (key_)
        registry_.closeKey(key_);
    key_ = nullptr;
}

LONG RegistrySink::OpenKey(HKEY root, std::string_view subKey, bool view64) {
    close();
    const REGSAM sam = KEY_ALL_ACCESS | viewFlag(view64 || view64_);
    if (subKey.empty())
        return registry_.openKey(root, {}, 0, sam, &key_);
    return registry_.createKey(root, subKey, {}, REG_OPTION_NON_VOLATILE, sam, &key_, nullptr);
}

LONG RegistrySink::DeleteKey(HKEY root, std::string_view subKey, bool view64) {
    close();
    // A whole root is never deleted.
    if (subKey.empty())
        return ERROR_ACCESS_DENIED;
    const LONG rc = registry_.deleteTree(root, subKey, viewFlag(view64 || view64_));
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

LONG RegistrySink::SetValue(std::string_view name, DWORD type, std::string data) {
    if (textOrder_) {
        // A value that is there keeps its place when set; taken out first, it goes last.
        if (LONG rc = registry_.deleteValue(key_, name);
            rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND)
            return rc;
    }
    return registry_.setValue(key_, name, type, std::move(data));
}

LONG RegistrySink::DeleteValue(std::string_view name) {
    const LONG rc = registry_.deleteValue(key_, name);
    return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
}

} // namespace lx::backup
