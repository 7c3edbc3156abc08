#pragma once
// The files a backup archive stores, from the caller's specifications: Windows paths that may
// hold wildcards and may end with " /s" to take sub-folders too.

#include <string>
#include <vector>

namespace lx::backup {

// Each file (not folder) matching a specification, as its full path in lower case, in list
// order and, for " /s", the sub-folders' files first; a path is listed once, the archive
// (`archivePath`, any case) never, and with `incremental` only files whose archive attribute is
// set.
std::vector<std::string> ExpandBackupFileList(const std::vector<std::string>& specifications,
                                              const std::string& archivePath, bool incremental);

// The full path of a Windows path (GetFullPathNameA), or the text itself when it has none.
std::string FullWindowsPath(const std::string& path);

} // namespace lx::backup
