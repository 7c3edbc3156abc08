#include "Common/scanners/filepath/DeepRegScan.h"

#include "Common/NoCaseText.h"
#include "Common/PathPatterns.h"
#include "Common/PathProbe.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/scanners/filepath/PathCheck.h"

namespace lx::common {

using namespace filepath;

namespace {

// Lumivex's own key (settings, the store of disabled browser helper objects) records paths on
// purpose, such as where a disabled component's module came from: never a problem to delete.
bool isOwnKey(const std::string& key) {
    return ContainsNoCase(key, "SOFTWARE\\NORDAVIN\\LUMIVEX");
}

} // namespace

void TNVLXDeepRegScan::ScanRoots(bool CountOnly) {
    NotifySectionStarted();
    for (const bool wow64 : {false, true}) {
        WalkKeys(HKEY_CURRENT_USER, "SOFTWARE", wow64, true, 0, 7, "", CountOnly, 2);
        WalkKeys(HKEY_CURRENT_USER, "AppEvents", wow64, true, 0, 7, "", CountOnly, 2);
        WalkKeys(HKEY_LOCAL_MACHINE, "SOFTWARE", wow64, true, 0, 7, "", CountOnly, 2);
        WalkKeys(HKEY_USERS, "", wow64, true, 0, 8, "SOFTWARE", CountOnly, 2);
    }
}

void TNVLXDeepRegScan::ValueVisited(HKEY Root, const std::string& Key, const std::string& ValueName,
                                    int, int, bool Wow64) {
    const std::string data = ReadValueText(Root, Key, ValueName, Wow64, false);
    // Shell folder keys belong to the registry-integrity section.
    if (IsMruListName(ValueName) || ContainsNoCase(Key, "SHELL FOLDERS"))
        return;
    Throttle();
    if (data.empty() || ContainsAnyOf(data, ";*"))
        return;
    const std::string prepared = StandardPreparation(data);
    const auto drivePath = LeadingDrivePath(prepared);
    if (!drivePath || IsExcludedKey(Root, Key) || IsExcluded(prepared))
        return;
    const std::string& p = *drivePath;
    bool missing = IsPathMissing(p);
    bool found = true;
    // Narrow a missing text step by step; the last pattern found decides.
    if (missing) {
        const PathMatch m = PatternP2().Search(p);
        found = m.Found();
        if (found)
            missing = IsPathMissing(m.Group(0));
    }
    for (const PathPattern* pattern : {&PatternP5(), &PatternP6()}) {
        if (found && !missing)
            break;
        const PathMatch m = pattern->Search(p);
        found = m.Found();
        if (found)
            missing = IsPathMissing(m.Group(0));
    }
    if (missing && !isOwnKey(Key))
        ReportValue(kSectionDeepRegistryScan, Root, Key, ValueName, data, Wow64);
}

} // namespace lx::common
