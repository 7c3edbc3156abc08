#pragma once
// Text at the ANSI calls: the ANSI code page in and out, and Windows' rules for handing a text back
// in a caller's buffer.

#include "platform/win32/WinTypes.h"

#include <string>
#include <string_view>

namespace lx::platform {

// UTF-8 from a call's ANSI argument (a null pointer gives an empty text).
std::string fromAnsi(LPCSTR text);
std::string toAnsi(std::string_view utf8);

// The rule of GetWindowsDirectory, GetTempPath, GetCurrentDirectory, GetModuleFileName's
// cousins: when the text and its zero fit, copy them and return the length without the zero;
// otherwise write nothing and return the size needed, zero included.
DWORD copyOutOrSize(std::string_view ansi, LPSTR buffer, DWORD size);

// Copies as much as fits with a terminating zero (for fixed-size fields and truncating calls).
void copyTruncated(std::string_view ansi, char* buffer, std::size_t size);

} // namespace lx::platform
