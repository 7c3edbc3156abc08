#pragma once
// The system's message text for a Win32 error code, as FormatMessage gives it.

#include "platform/win32/WinTypes.h"

#include <string>

namespace lx::platform {

// "Access is denied." for 5; codes without a text here read "Error <code>.".
std::string systemMessage(LONG code);

} // namespace lx::platform
