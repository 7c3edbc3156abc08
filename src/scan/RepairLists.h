#pragma once
// What a repair backs up and in which order it works, built from the problem list and its skip
// flags; and the names of the two backup files.

#include "Common/ProblemList.h"
#include "Common/SharedClock.h"
#include "scan/ScanLog.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lx::scan {

struct BackupKey {
    std::string Path; // full key path, root name first
    bool Wow64View = false;
};

struct FixSection {
    std::uint8_t Id = 0;
    std::string Name;  // the section's fix name
    std::string Entry; // Name + ";" + Id in decimal
};

struct RepairLists {
    std::vector<BackupKey> Keys;
    std::vector<std::string> Files;
};

// "Registry Integrity" ... "System Settings Errors"; empty for ids without one.
std::string_view FixSectionName(int sectionId);

// One entry per section with problems (selected or not), in the order of each section's first
// problem.
std::vector<FixSection> BuildFixSections(const common::ProblemList& problems);

// The keys and configuration files of the selected problems, in list order, each once (exact
// comparison). Each taken problem is logged ("CF," or "NCF," and its path) when the log is on.
RepairLists BuildRepairLists(const common::ProblemList& problems, const ScanLog& log);

// True when some problem's skip flag is clear.
bool AnySelected(const common::ProblemList& problems);

struct BackupFileNames {
    std::string Registry; // "LXB_<y><m><d>_<h><n><s>.bck"
    std::string Archive;  // the same with ".bcr"
};
// Plain decimal numbers without leading zeros: 5 March 2012 09:07:02 gives "LXB_201235_972".
BackupFileNames MakeBackupFileNames(common::LocalTime now);
// The names for a repair at `now` in the folder (a Windows path). Numbers without leading zeros
// can give two moments the same name (12:03:04 and 1:23:04); when either file of the pair is
// there already, "_2", "_3", ... is added before the extensions, so no backup is overwritten.
BackupFileNames NewBackupFileNames(const std::string& folder, common::LocalTime now);

} // namespace lx::scan
