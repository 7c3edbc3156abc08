#pragma once
// Importing registry texts into the live registry: the backup text (and, as it implies, the
// registry editor's files). Results are Win32 error codes: 0, ERROR_BAD_FORMAT (11) for text
// that does not parse, otherwise the code of the file read or registry call that failed. The
// import stops at the first failure; keys and values written before it stay written.
//
// Names and string data reach the registry without passing through the ANSI code page, so the
// UTF-16 form of a registry editor file keeps every character.

#include "platform/win32/WinTypes.h"

#include <string>
#include <string_view>

namespace lx::backup {

// Reads the machine's file (a Windows path; the backup text already out of its stored form) and
// writes its keys and values into the registry.
LONG ImportRegistryFile(const std::string& windowsPath);

// The same for the bytes of such a file.
LONG ImportRegistryText(std::string_view fileBytes);

// Imports a registry backup file in its stored form without changing the file. The values of
// each key it holds end in the order the backup lists them.
LONG ImportBackupFile(const std::string& windowsPath);

} // namespace lx::backup
