#include "Common/scanners/filepath/InvalidFilesPath.h"

#include "Common/PathPatterns.h"
#include "Common/PathProbe.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/scanners/filepath/PathCheck.h"

namespace lx::common {

using namespace filepath;

void TNVLXInvalidFilesPath::ScanRoots(bool CountOnly) {
    NotifySectionStarted();
    for (const bool wow64 : {false, true}) {
        WalkKeys(HKEY_CURRENT_USER, "SOFTWARE", wow64, true, 0, 3, "", CountOnly, 1);
        WalkKeys(HKEY_LOCAL_MACHINE, "SOFTWARE", wow64, true, 0, 3, "", CountOnly, 1);
    }
}

void TNVLXInvalidFilesPath::ValueVisited(HKEY Root, const std::string& Key,
                                         const std::string& ValueName, int, int, bool Wow64) {
    if (IsMruListName(ValueName))
        return;
    Throttle();
    if (IsExcludedKey(Root, Key))
        return;
    // The data is examined only for values whose name is itself a drive path; any failed
    // test ends the value.
    for (int i = 0; i < 2; ++i) {
        const std::string t =
            i == 0 ? ValueName : ReadValueText(Root, Key, ValueName, Wow64, false);
        if (t.empty())
            return;
        const std::string prepared = StandardPreparation(t);
        const auto drivePath = LeadingDrivePath(prepared);
        if (!drivePath || IsExcluded(prepared) || MentionsDotNet(t))
            return;
        bool missing = IsPathMissing(*drivePath);
        if (missing) {
            const auto q = FirstCleanMatch(*drivePath, {&PatternP2Anchored(), &PatternP3Anchored(),
                                                        &PatternP5(), &PatternP6()});
            if (!q || ContainsAnyOf(*q, ";,*"))
                return;
            missing = IsPathMissing(*q);
        }
        if (missing)
            ReportValue(kSectionInvalidFilesPath, Root, Key, ValueName, t, Wow64);
    }
}

} // namespace lx::common
