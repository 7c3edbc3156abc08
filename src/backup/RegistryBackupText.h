#pragma once
// The registry backup text: its writer, which exports key trees of the live registry into a
// stream. Results are Win32 error codes: 0, 87 without a stream, otherwise the code of the
// registry call or stream write that failed.
//
// Layout: the first line "Lumivex Backup File"; per exported tree an optional comment ("; ...")
// and one block per key: an empty line, "[" + ("\64bit" for the 64-bit view) + full key path +
// "]", then one line per value in the registry editor's notation. Lines end with CR LF; the text
// is in the ANSI code page (the ANSI registry calls).

#include "backup/Stream.h"
#include "platform/win32/WinTypes.h"

#include <string>

namespace lx::backup {

inline constexpr const char* kBackupFirstLine = "Lumivex Backup File";
inline constexpr const char* kView64Marker = "\\64bit";

// Empties the stream, writes the first line and counts the stream among the open backups.
LONG BeginBackupFile(Stream* stream);

// Appends the tree of root\subKey (the root itself when `subKey` is empty), read in the 64-bit
// view when `view64`. Protected keys below it are left out; a sub-key that cannot be opened is
// reported in a message box and left out. A failed export leaves the stream as it was.
LONG ExportRegistryKey(Stream* stream, bool view64, HKEY root, const std::string& comment,
                       const std::string& subKey);

// Removes the stream from the open backups (the caller closes it).
void EndBackupFile(Stream* stream);

} // namespace lx::backup
