#pragma once
// Names of the registry roots as full key paths begin with them.

#include "platform/win32/WinTypes.h"

#include <string>
#include <string_view>

namespace lx::common {

// "HKEY_CLASSES_ROOT" ... "HKEY_CURRENT_CONFIG"; empty for any other handle.
std::string RootKeyName(HKEY root);
// The same without a copy (a static text).
std::string_view RootKeyNameView(HKEY root);
// Exact, case-sensitive inverse of RootKeyName; null for any other text.
HKEY RootKeyFromName(std::string_view name);

} // namespace lx::common
