#include "Common/scanners/filepath/WindowsServices.h"

#include "Common/PathCuts.h"
#include "Common/PathPatterns.h"
#include "Common/PathProbe.h"
#include "Common/ScanNotify.h"
#include "Common/SectionCatalogue.h"
#include "Common/scanners/filepath/PathCheck.h"

namespace lx::common {

using namespace filepath;

void TNVLXWindowsServices::ScanRoots(bool CountOnly) {
    // The raw walk needs no key count.
    if (CountOnly)
        return;
    NotifySectionStarted();
    for (const bool wow64 : {false, true})
        WalkKeysRaw(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services", wow64, true, 0, 0,
                    "");
}

void TNVLXWindowsServices::ValueVisited(HKEY Root, const std::string& Key,
                                        const std::string& ValueName, int, int, bool Wow64) {
    if (ValueName == "MRUList")
        return;
    const std::string data = ReadValueText(Root, Key, ValueName, Wow64, false);
    if (data.empty())
        return;
    std::string p = data;
    if (p.find('%') != std::string::npos)
        p = ExpandEnvText(p);
    CutArgumentsInPlace(p);
    if (IsExcluded(p) || MentionsDotNet(data))
        return;
    // Service commands may begin with a launcher, so the drive path is looked for anywhere.
    const PathMatch drive = PatternP1Unanchored().Search(p);
    if (!drive)
        return;
    p = drive.Group(0);
    if (IsPathMissing(p)) {
        const auto q = FirstCleanMatch(p, {&PatternP3()});
        if (!q)
            return;
        p = *q;
    }
    if (ContainsAnyOf(p, ";,*"))
        return;
    if (IsPathMissing(p))
        ReportValue(kSectionWindowsServices, Root, Key, ValueName, p, Wow64);
}

} // namespace lx::common
