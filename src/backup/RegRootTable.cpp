#include "backup/RegRootTable.h"

#include "platform/text/Encoding.h"

#include <array>
#include <cstdint>

namespace lx::backup {

namespace {

struct RootEntry {
    std::string_view name;
    std::uint32_t handle;
};

constexpr std::array<RootEntry, 7> kRoots{{
    {"HKEY_CLASSES_ROOT", 0x80000000u},
    {"HKEY_CURRENT_USER", 0x80000001u},
    {"HKEY_LOCAL_MACHINE", 0x80000002u},
    {"HKEY_USERS", 0x80000003u},
    {"HKEY_PERFORMANCE_DATA", 0x80000004u},
    {"HKEY_CURRENT_CONFIG", 0x80000005u},
    {"HKEY_DYN_DATA", 0x80000006u},
}};

} // namespace

std::string BackupRootName(HKEY root) {
    for (const auto& r : kRoots)
        if (root == predefinedKey(r.handle))
            return std::string(r.name);
    return {};
}

HKEY BackupRootFromName(std::string_view name) {
    for (const auto& r : kRoots)
        if (text::equalsNoCase(name, r.name))
            return predefinedKey(r.handle);
    return nullptr;
}

} // namespace lx::backup
