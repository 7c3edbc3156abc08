#pragma once
// Keys that no walk enters and that backups never export (security stores, credentials,
// per-user hives reached through HKEY_USERS).

#include <string_view>

namespace lx::common {

// `fullKeyPath` starts with the root's name; the comparison ignores ASCII case.
bool IsProtectedRegistryKey(std::string_view fullKeyPath);

} // namespace lx::common
