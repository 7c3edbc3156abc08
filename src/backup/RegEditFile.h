#pragma once
// "reg export KEY FILE" and "reg import FILE" as Windows' reg.exe does them: the registry
// editor's "Windows Registry Editor Version 5.00" file in UTF-16LE with its byte order mark.
// Names and data pass unconverted, so nothing is lost on the way. Results are Win32 error codes
// (2 for a key that does not exist, 11 for a file that is not a registry script or does not
// parse).

#include "platform/win32/WinTypes.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace lx::backup {

inline constexpr std::string_view kRegedit5Header = "Windows Registry Editor Version 5.00";

// The tree of root\subKey (as written by the caller; empty for the root itself) in the 64-bit
// view when `view64`: header line, empty line, then per key "[path]", its values and an empty
// line. Sub-keys that cannot be opened are left out.
LONG RegEditExport(HKEY root, std::string_view subKey, bool view64, std::string& fileBytes);
LONG RegEditExportFile(HKEY root, std::string_view subKey, bool view64,
                       const std::filesystem::path& hostFile);

// A file that starts with "REGEDIT4" or the version 5 header; anything else gives 11. Keys go
// to the default view, or to the 64-bit view when `view64` ("/reg:64"). A file with a key nested
// deeper than the registry allows gives ERROR_FILENAME_EXCED_RANGE, and nothing is imported.
LONG RegEditImport(std::string_view fileBytes, bool view64 = false);
LONG RegEditImportFile(const std::filesystem::path& hostFile, bool view64 = false);

} // namespace lx::backup
