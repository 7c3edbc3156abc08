#include "Common/scanners/other/HelpRes.h"

#include "Common/PathProbe.h"
#include "Common/RootKeys.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/scanners/other/ScanText.h"

namespace lx::common {

namespace {
constexpr const char* kHelpKeys[] = {
    "SOFTWARE\\Microsoft\\Windows\\Help",
    "SOFTWARE\\Microsoft\\Windows\\HTML Help",
};
}

void TNVLXHelpRes::ScanRoots(bool CountOnly) {
    NotifySectionStarted();
    for (const bool wow64 : {false, true})
        for (const char* key : kHelpKeys)
            WalkKeys(HKEY_LOCAL_MACHINE, key, wow64, true, 0, 1, "", CountOnly, 0);
}

void TNVLXHelpRes::ValueVisited(HKEY Root, const std::string& KeyPath, const std::string& ValueName,
                                int, int, bool Wow64) {
    if (other::IsMruListName(ValueName))
        return;
    Throttle();
    const std::string data = ReadValueText(Root, KeyPath, ValueName, Wow64, false);
    if (IsExcludedKey(Root, KeyPath) || data.empty())
        return;
    std::string p = other::ExpandForScan(data);
    if (IsExcluded(p))
        return;
    // The default value has no file name: the folder itself, with a final backslash, is tested
    // as a file and so reported.
    p += "\\" + ValueName;
    if (!FileExists(p))
        ReportValue(kSectionHelpResources, Root, KeyPath, ValueName, p, Wow64);
}

} // namespace lx::common
