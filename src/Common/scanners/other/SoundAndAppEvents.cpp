#include "Common/scanners/other/SoundAndAppEvents.h"

#include "Common/PathPatterns.h"
#include "Common/PathProbe.h"
#include "Common/RootKeys.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/scanners/other/ScanText.h"

namespace lx::common {

namespace {
constexpr const char* kSchemeApps = "AppEvents\\Schemes\\Apps";
}

void TNVLXSoundAndAppEvents::ScanRoots(bool CountOnly) {
    NotifySectionStarted();
    for (const bool wow64 : {false, true})
        WalkKeys(HKEY_CURRENT_USER, kSchemeApps, wow64, true, 0, 0, "", CountOnly, 0);
}

void TNVLXSoundAndAppEvents::ValueVisited(HKEY Root, const std::string& KeyPath,
                                          const std::string& ValueName, int, int, bool Wow64) {
    if (other::IsMruListName(ValueName))
        return;
    Throttle();
    if (IsExcludedKey(Root, KeyPath))
        return;
    const std::string data = ReadValueText(Root, KeyPath, ValueName, Wow64, false);
    // "@" marks a resource reference, not a file.
    if (data.empty() || other::Contains(data, "@"))
        return;
    // A key's default value stands for the Windows media folder, which is never reported, even
    // on a machine that lacks that folder.
    if (ValueName.empty())
        return;
    const std::string p = StandardPreparation(data);
    if (IsExcluded(p))
        return;
    const PathMatch m = PatternP1().Search(p);
    if (m && IsPathMissing(m.Group(0)))
        ReportValue(kSectionSoundAndAppEvents, Root, KeyPath, ValueName, data, Wow64);
}

} // namespace lx::common
