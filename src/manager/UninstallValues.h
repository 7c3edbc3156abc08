#pragma once
// Typed reads of one value of an open key. A value that is absent or of another type gives
// nothing: an installer's stray value type never stops the list.

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lx::manager {

// REG_SZ or REG_EXPAND_SZ (not expanded), without its terminating zero.
std::optional<std::string> ReadTextValue(HKEY key, const char* name);
// REG_DWORD as a signed 32-bit number, or REG_QWORD.
std::optional<std::int64_t> ReadNumberValue(HKEY key, const char* name);

} // namespace lx::manager
