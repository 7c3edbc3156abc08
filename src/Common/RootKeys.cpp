#include "Common/RootKeys.h"

#include <array>
#include <utility>

namespace lx::common {

namespace {

const std::array<std::pair<HKEY, const char*>, 5>& roots() {
    static const std::array<std::pair<HKEY, const char*>, 5> table{{
        {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
        {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
        {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
        {HKEY_USERS, "HKEY_USERS"},
        {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
    }};
    return table;
}

} // namespace

std::string RootKeyName(HKEY root) {
    return std::string(RootKeyNameView(root));
}

std::string_view RootKeyNameView(HKEY root) {
    for (const auto& [key, name] : roots())
        if (key == root)
            return name;
    return {};
}

HKEY RootKeyFromName(std::string_view name) {
    for (const auto& [key, text] : roots())
        if (name == text)
            return key;
    return nullptr;
}

} // namespace lx::common
