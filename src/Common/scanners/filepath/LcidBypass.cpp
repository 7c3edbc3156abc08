#include "Common/scanners/filepath/LcidBypass.h"

#include "Common/NoCaseText.h"
#include "Common/PathCuts.h"
#include "Common/PathProbe.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/scanners/filepath/PathCheck.h"

namespace lx::common {

using namespace filepath;

namespace {

constexpr int kClassesPass = 1;
constexpr int kTypeLibPass = 2;

} // namespace

void TNVLXLcidBypass::ScanRoots(bool CountOnly) {
    NotifySectionStarted();
    pass_ = kClassesPass;
    for (const bool wow64 : {false, true})
        WalkKeys(HKEY_CLASSES_ROOT, "CLSID", wow64, true, 0, 4, "", CountOnly, 0);
    pass_ = kTypeLibPass;
    for (const bool wow64 : {false, true})
        WalkKeys(HKEY_CLASSES_ROOT, "TypeLib", wow64, true, 0, 0, "", CountOnly, 0);
}

void TNVLXLcidBypass::ValueVisited(HKEY Root, const std::string& Key, const std::string& ValueName,
                                   int, int, bool Wow64) {
    if (IsMruListName(ValueName))
        return;
    Throttle();
    // A help folder key carries its folder in the default value; named values there are taken
    // as stray entries.
    if (pass_ == kTypeLibPass && !ValueName.empty() && EqualsUpper(LastKeyName(Key), "HELPDIR")) {
        const std::string data = ReadValueText(Root, Key, ValueName, Wow64, false);
        if (!data.empty())
            ReportValue(kSectionCustomControls, Root, Key, ValueName, data, Wow64);
        return;
    }
    const std::string data = ReadValueText(Root, Key, ValueName, Wow64, false);
    if (data.empty() || data.find('{') != std::string::npos)
        return;
    const std::string p = CommaCut(StandardPreparation(data));
    if (IsExcludedKey(Root, Key) || IsExcluded(p))
        return;
    const auto path = LeadingDrivePath(p);
    if (!path || !DrivePathMissing(*path))
        return;
    ReportValue(kSectionCustomControls, Root, Key, ValueName, data, Wow64,
                RegistrationKey(Root, Key));
}

} // namespace lx::common
