#pragma once
// The reader of registry texts: the backup text, and the registry editor's files (REGEDIT4 and
// "Windows Registry Editor Version 5.00", ANSI or UTF-16LE with its byte order mark).
//
// Text before the first key line is not checked. A key line is "[" with an optional "-" (delete
// the key's tree) and an optional "\64bit" (64-bit view), the full key path and "]". Value lines
// are "name"=data or @=data, data being a quoted string, "-" (delete the value), dword:XXXXXXXX
// or a hex list (hex:, hex(N):) that may go on over lines ending in "\". Other lines are skipped.
// The first line that does not parse ends the read with ERROR_BAD_FORMAT; what was applied
// before it stays applied.

#include "platform/win32/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace lx::backup {

// Which writer made the text; it decides how hex data of string types is read.
enum class RegFileDialect {
    Backup,   // our backup text: hex(2)/hex(7) hold ANSI bytes widened to 16 bits
    Regedit4, // "REGEDIT4": string data in the ANSI code page
    Regedit5, // "Windows Registry Editor Version 5.00": string data in UTF-16LE as stored
};

// Where the reader's findings go. Names and key paths are UTF-8; value data is in the
// registry's stored form (string types as UTF-16LE). Results are Win32 error codes.
class RegFileSink {
public:
    virtual ~RegFileSink() = default;
    // Creates or opens root\subKey (the root itself when empty); later values go there.
    virtual LONG OpenKey(HKEY root, std::string_view subKey, bool view64) = 0;
    // Deletes the key with its whole tree; a missing key is no failure.
    virtual LONG DeleteKey(HKEY root, std::string_view subKey, bool view64) = 0;
    virtual LONG SetValue(std::string_view name, DWORD type, std::string data) = 0;
    // A missing value is no failure.
    virtual LONG DeleteValue(std::string_view name) = 0;
};

struct RegFileText {
    std::string utf8;
    RegFileDialect dialect = RegFileDialect::Backup;
};

// The file's text as UTF-8: UTF-16LE after an FF FE mark, otherwise the ANSI code page. Nothing
// for UTF-16 text cut in the middle of a character.
std::optional<RegFileText> DecodeRegFile(std::string_view fileBytes);

// Reads the text and hands every key and value to the sink. 0 when the text ended normally,
// ERROR_BAD_FORMAT for text that does not parse (or holds no key line), else the sink's code.
LONG ParseRegText(std::string_view utf8, RegFileDialect dialect, RegFileSink& sink);

} // namespace lx::backup
