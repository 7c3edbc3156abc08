#include "Common/scanners/filepath/RegistryIntegrity.h"

#include "Common/PathProbe.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/scanners/filepath/PathCheck.h"

namespace lx::common {

using namespace filepath;

void TNVLXRegistryIntegrity::ScanRoots(bool CountOnly) {
    NotifySectionStarted();
    for (const bool wow64 : {false, true}) {
        WalkKeys(HKEY_CLASSES_ROOT, "", wow64, true, 0, 1, "", CountOnly, 0);
        WalkKeys(HKEY_CURRENT_USER, "", wow64, true, 0, 1, "", CountOnly, 0);
        WalkKeys(HKEY_CURRENT_USER, "Directory", wow64, true, 0, 0, "", CountOnly, 0);
    }
}

void TNVLXRegistryIntegrity::ValueVisited(HKEY Root, const std::string& Key,
                                          const std::string& ValueName, int, int, bool Wow64) {
    if (IsMruListName(ValueName))
        return;
    Throttle();
    if (IsExcludedKey(Root, Key))
        return;
    const std::string data = ReadValueText(Root, Key, ValueName, Wow64, false);
    if (data.empty())
        return;
    const std::string p = StandardPreparation(data);
    const auto path = LeadingDrivePath(p);
    if (!path || IsExcluded(p))
        return;
    if (DrivePathMissing(*path))
        ReportValue(kSectionRegistryIntegrity, Root, Key, ValueName, data, Wow64);
}

} // namespace lx::common
