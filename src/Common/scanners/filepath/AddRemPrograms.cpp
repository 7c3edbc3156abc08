#include "Common/scanners/filepath/AddRemPrograms.h"

#include "Common/PathProbe.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/scanners/filepath/PathCheck.h"

namespace lx::common {

using namespace filepath;

void TNVLXAddRemPrograms::ScanRoots(bool CountOnly) {
    NotifySectionStarted();
    for (const bool wow64 : {false, true}) {
        WalkKeys(HKEY_LOCAL_MACHINE,
                 "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\Folders", wow64, true, 0,
                 2, "", CountOnly, 0);
        WalkKeys(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                 wow64, true, 0, 2, "", CountOnly, 0);
    }
}

void TNVLXAddRemPrograms::ValueVisited(HKEY Root, const std::string& Key,
                                       const std::string& ValueName, int, int, bool Wow64) {
    if (IsMruListName(ValueName))
        return;
    Throttle();
    // The name and the data each name a path of their own (installer folders are value
    // names, uninstall commands data), so one value may give two problems.
    for (const std::string& t : {ValueName, ReadValueText(Root, Key, ValueName, Wow64, false)}) {
        if (t.empty())
            continue;
        const std::string p = StandardPreparation(t);
        const auto path = LeadingDrivePath(p);
        if (!path || IsExcludedKey(Root, Key) || IsExcluded(p) || MentionsDotNet(t))
            continue;
        if (IsPathMissing(*path))
            ReportValue(kSectionAddRemovePrograms, Root, Key, ValueName, t, Wow64);
    }
}

} // namespace lx::common
