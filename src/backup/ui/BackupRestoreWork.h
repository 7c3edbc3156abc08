#pragma once
// Restoring one backup file, without touching the window: it runs on the page's worker thread,
// and the page shows what it reports once it is done.

#include <optional>
#include <string>
#include <vector>

namespace lx::backup::ui {

struct RestoreOutcome {
    bool Restored = false;
    // Errors the archive reported on its way, in order (shown as the archive shows them).
    std::vector<std::string> ArchiveMessages;
    // The text of an error the archive raised ("Cannot read archive", "Invalid archive type").
    std::optional<std::string> RaisedError;
    // Files of an archive that were to be written back and could not be.
    std::vector<std::string> NotRestored;
};

// A ".bck" is read, turned back from its stored form in memory and imported; it counts as
// restored when the import succeeded. The file itself is never written. A ".bcr" is unpacked to the
// paths its entries were stored under, replacing what is there. Any other file is not restored. The
// backup file is never deleted here.
RestoreOutcome RestoreBackupWork(const std::string& windowsPath);

} // namespace lx::backup::ui
