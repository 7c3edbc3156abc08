#include "Common/RootKeys.h"

#include "platform/text/Encoding.h"

#include <array>

namespace lx::common {

namespace {

struct Root {
    HKEY handle;
    std::string_view name;
    std::string_view brief; // empty: no short form
    bool exportOnly;
};

// In handle order.
const std::array<Root, 7>& roots() {
    static const std::array<Root, 7> table{{
        {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", "HKCR", false},
        {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "HKCU", false},
        {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "HKLM", false},
        {HKEY_USERS, "HKEY_USERS", "HKU", false},
        {HKEY_PERFORMANCE_DATA, "HKEY_PERFORMANCE_DATA", "", true},
        {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG", "HKCC", false},
        {HKEY_DYN_DATA, "HKEY_DYN_DATA", "", true},
    }};
    return table;
}

bool known(const Root& r, RootSet set) {
    return !r.exportOnly || set == RootSet::WithExportOnly;
}

bool matches(const Root& r, std::string_view name, RootMatch match) {
    switch (match) {
    case RootMatch::Exact:
        return name == r.name;
    case RootMatch::AnyCase:
        return text::equalsNoCase(name, r.name);
    case RootMatch::AnyCaseOrShort:
        return text::equalsNoCase(name, r.name) ||
               (!r.brief.empty() && text::equalsNoCase(name, r.brief));
    }
    return false;
}

} // namespace

std::string RootKeyName(HKEY root, RootSet set) {
    return std::string(RootKeyNameView(root, set));
}

std::string_view RootKeyNameView(HKEY root, RootSet set) {
    for (const Root& r : roots())
        if (known(r, set) && r.handle == root)
            return r.name;
    return {};
}

HKEY RootKeyFromName(std::string_view name, RootMatch match, RootSet set) {
    for (const Root& r : roots())
        if (known(r, set) && matches(r, name, match))
            return r.handle;
    return nullptr;
}

} // namespace lx::common
