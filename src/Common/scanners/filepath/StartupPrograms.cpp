#include "Common/scanners/filepath/StartupPrograms.h"

#include "Common/PathCuts.h"
#include "Common/PathPatterns.h"
#include "Common/PathProbe.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/scanners/filepath/PathCheck.h"

namespace lx::common {

using namespace filepath;

void TNVLXStartupPrograms::ScanRoots(bool CountOnly) {
    NotifySectionStarted();
    for (const bool wow64 : {false, true}) {
        WalkKeys(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", wow64,
                 true, 0, 2, "", CountOnly, 0);
        WalkKeys(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Run", wow64,
                 true, 0, 2, "", CountOnly, 0);
    }
}

void TNVLXStartupPrograms::ValueVisited(HKEY Root, const std::string& Key,
                                        const std::string& ValueName, int, int, bool Wow64) {
    if (IsMruListName(ValueName))
        return;
    Throttle();
    if (IsExcludedKey(Root, Key))
        return;
    const std::string data = ReadValueText(Root, Key, ValueName, Wow64, false);
    if (data.empty())
        return;
    const std::string prepared = StandardPreparation(data);
    const auto drivePath = LeadingDrivePath(prepared);
    if (!drivePath || IsExcluded(prepared) || MentionsDotNet(data))
        return;
    std::string p = *drivePath;
    // Only a program name at the very start narrows a missing command; a command where none
    // is found is tested whole.
    if (IsPathMissing(p))
        if (const auto q = FirstCleanMatch(p, {&PatternP3Anchored()}))
            p = *q;
    if (ContainsAnyOf(p, ";,*"))
        return;
    if (IsPathMissing(p))
        ReportValue(kSectionStartupPrograms, Root, Key, ValueName, data, Wow64);
}

} // namespace lx::common
