#pragma once
// The names of the registry value types, the one table every part of the program reads them
// from.

#include "platform/win32/WinTypes.h"

#include <optional>
#include <string_view>

namespace lx::common {

// "REG_NONE" (0) ... "REG_QWORD" (11); empty for any other type.
std::string_view RegTypeName(DWORD type);
// The inverse of RegTypeName, in any case; nothing for any other text.
std::optional<DWORD> RegTypeFromName(std::string_view name);

} // namespace lx::common
