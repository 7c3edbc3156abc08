#pragma once
// The path-candidate steps that ask the machine: environment expansion, long names for 8.3
// names, and the existence tests that decide whether a candidate is missing. They run on the
// scanner's thread through the Win32-style calls.

#include <string>
#include <string_view>

namespace lx::common {

// Environment references expanded; the text unchanged when the expansion fails.
std::string ExpandEnvText(std::string_view t);

// Rebuilds a path component by component with the names a directory search finds, so 8.3
// names become the stored names. A component that is not found, and everything after it, stays
// as written; "." and ".." are kept; nothing is searched past MAX_PATH characters.
std::string ExpandLongPath(std::string_view t);

// Expansion when the text has "%", long names when it has "~", then the argument cuts (a
// rundll32 line becomes its library): what most scanners do to a text before the patterns.
std::string StandardPreparation(std::string_view t);

// True when the cleaned text names no existing file or folder, and neither does the text as
// written, any item of a ";" list in it, nor a program at its start followed by arguments.
// Every test looks in both views (ExistsInAnyView). A network path is missing only when its
// share can be seen (none can on a machine without a network). Texts with ",", "@", "?" or
// "MRUList" are never missing; the empty text is.
bool IsPathMissing(std::string_view t);

// Under WOW64: whether the path exists with file-system redirection off (so the real system
// folder counts). Otherwise false.
bool ExistsWithoutRedirection(const std::string& path);

// The path exists (as a file when `fileOnly`) for the 32-bit process, or, under WOW64, in the
// real system folder or, for a path in the x86 Program Files folder, in the native one.
bool ExistsInAnyView(const std::string& path, bool fileOnly);

// A file (not a folder) of that path exists, in either view.
bool FileExists(const std::string& path);

} // namespace lx::common
