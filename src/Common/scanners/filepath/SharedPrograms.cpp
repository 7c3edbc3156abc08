#include "Common/scanners/filepath/SharedPrograms.h"

#include "Common/PathProbe.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/scanners/filepath/PathCheck.h"

namespace lx::common {

using namespace filepath;

void TNVLXSharedPrograms::ScanRoots(bool CountOnly) {
    NotifySectionStarted();
    for (const bool wow64 : {false, true})
        WalkKeys(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs",
                 wow64, true, 0, 1, "", CountOnly, 0);
}

void TNVLXSharedPrograms::ValueVisited(HKEY Root, const std::string& Key,
                                       const std::string& ValueName, int, int, bool Wow64) {
    if (IsMruListName(ValueName))
        return;
    Throttle();
    if (IsExcludedKey(Root, Key))
        return;
    if (ValueName.empty())
        return;
    // A file name carries no arguments, so nothing is cut.
    std::string p = ValueName;
    if (p.find('%') != std::string::npos)
        p = ExpandEnvText(p);
    if (p.find('~') != std::string::npos)
        p = ExpandLongPath(p);
    const auto path = LeadingDrivePath(p);
    if (!path || IsExcluded(p) || MentionsDotNet(ValueName))
        return;
    if (!DrivePathMissing(*path))
        return;
    // The data is a use count, which reads as the empty text.
    ReportValue(kSectionSharedPrograms, Root, Key, ValueName,
                ReadValueText(Root, Key, ValueName, Wow64, false), Wow64);
}

} // namespace lx::common
