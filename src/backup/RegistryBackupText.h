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
#include <vector>

namespace lx::backup {

// What an export could not put into the text so that an import gives it back: keys left out
// with their trees (not readable, or a name a key line cannot carry) and values left out (a name
// or text the ANSI calls could not give back). Key paths as the key lines write them, without the
// view marker; value names as the ANSI calls give them.
struct TExportGaps {
    struct Value {
        std::string KeyPath;
        std::string Name;
        bool View64 = false;
    };
    struct Key {
        std::string Path;
        bool View64 = false;
    };
    std::vector<Key> Keys;
    std::vector<Value> Values;
    bool Empty() const { return Keys.empty() && Values.empty(); }
};

inline constexpr const char* kBackupFirstLine = "Lumivex Backup File";
inline constexpr const char* kView64Marker = "\\64bit";

// Empties the stream, writes the first line and counts the stream among the open backups.
LONG BeginBackupFile(Stream* stream);

// Appends the tree of root\subKey (the root itself when `subKey` is empty), read in the 64-bit
// view when `view64`. Protected keys below it are left out; a sub-key that cannot be opened is
// reported in a message box and left out, and so is a value whose name or text the ANSI calls
// cannot give back; both are added to `gaps` when given. A failed export leaves the stream as it
// was and adds nothing to `gaps`.
LONG ExportRegistryKey(Stream* stream, bool view64, HKEY root, const std::string& comment,
                       const std::string& subKey, TExportGaps* gaps = nullptr);

// Appends the block of root\subKey holding the one value `valueName` (read in the 64-bit view
// when `view64`), so that importing the text brings back that value and nothing else.
LONG ExportRegistryValue(Stream* stream, bool view64, HKEY root, const std::string& subKey,
                         const std::string& valueName);

// Removes the stream from the open backups (the caller closes it).
void EndBackupFile(Stream* stream);

} // namespace lx::backup
