#pragma once
// The registry roots' names, the one table every part of the program reads them from.

#include "platform/win32/WinTypes.h"

#include <string>
#include <string_view>

namespace lx::common {

// Which roots a caller knows.
enum class RootSet {
    // HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG.
    Five,
    // The five and HKEY_PERFORMANCE_DATA and HKEY_DYN_DATA, which registry export files may name.
    WithExportOnly,
};

// How a name is matched.
enum class RootMatch {
    // Exactly as RootKeyName writes it (names taken from the program's own problem records).
    Exact,
    // Any case (registry export files).
    AnyCase,
    // Any case, and the short forms HKCR, HKCU, HKLM, HKU, HKCC (what a user types).
    AnyCaseOrShort,
};

// "HKEY_CLASSES_ROOT" ... "HKEY_CURRENT_CONFIG"; empty for any other handle.
std::string RootKeyName(HKEY root, RootSet set = RootSet::Five);
// The same without a copy (a static text).
std::string_view RootKeyNameView(HKEY root, RootSet set = RootSet::Five);
// The inverse of RootKeyName; null for any other text.
HKEY RootKeyFromName(std::string_view name, RootMatch match = RootMatch::Exact,
                     RootSet set = RootSet::Five);

} // namespace lx::common
