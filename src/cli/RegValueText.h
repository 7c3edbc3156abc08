#pragma once
// Registry value types and data as reg.exe writes and reads them on the command line. Data is
// what the ANSI calls carry: strings are in the ANSI code page with their terminating NULs.

#include "platform/win32/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace lx::cli {

std::string regTypeName(DWORD type);
std::optional<DWORD> regTypeFromName(std::string_view name);
// The types "reg add /t" takes.
bool regAddAccepts(DWORD type);
// The data column of "reg query" (UTF-8 for the terminal).
std::string regDataText(DWORD type, const std::string& data);
// Turns "/d" text (UTF-8) into value bytes; false when it is not valid for the type.
// REG_MULTI_SZ items are split at `separator`, or at the two characters "\0" when sepIsBackslash0.
bool regDataFromText(DWORD type, std::string_view text, char separator, bool sepIsBackslash0,
                     std::string& out);

} // namespace lx::cli
