#include "Common/scanners/other/FileExtensions.h"

#include "Common/PathCuts.h"
#include "Common/PathPatterns.h"
#include "Common/PathProbe.h"
#include "Common/RootKeys.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/scanners/other/ScanText.h"

namespace lx::common {

void TNVLXFileExtensions::ScanRoots(bool CountOnly) {
    NotifySectionStarted();
    for (const bool wow64 : {false, true})
        WalkKeys(HKEY_CLASSES_ROOT, "", wow64, false, 0, 2, "", CountOnly, 0);
}

// KeyText is the visited key's own path below the root ("txtfile").
void TNVLXFileExtensions::KeyVisited(HKEY Root, const std::string& KeyText, const std::string&, int,
                                     bool Wow64) {
    const std::string cmd =
        ReadValueText(Root, KeyText + "\\shell\\open\\command", "", Wow64, false);
    if (cmd.empty())
        return;
    Throttle();
    std::string p = other::Contains(cmd, "%") ? ExpandEnvText(cmd) : cmd;
    CutArgumentsInPlace(p);
    if (other::Contains(p, "~"))
        p = ExpandLongPath(p);
    if (IsExcludedKey(Root, KeyText))
        return;
    // From the first drive to the last "exe" (lower case, as commands are usually written).
    const PathMatch m = PatternP1Exe().Search(p);
    if (!m)
        return;
    p = m.Group(0);
    if (IsExcluded(p))
        return;
    if (IsPathMissing(p))
        ReportValue(kSectionFileExtensions, Root, KeyText, "", cmd, Wow64);
}

} // namespace lx::common
