#include "Common/scanners/filepath/SoftLocation.h"

#include "Common/NoCaseText.h"
#include "Common/PathProbe.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/scanners/filepath/PathCheck.h"

namespace lx::common {

using namespace filepath;

namespace {

constexpr int kAppPathsPass = 1;
constexpr int kMuiCachePass = 2;

} // namespace

void TNVLXSoftLocation::ScanRoots(bool CountOnly) {
    NotifySectionStarted();
    pass_ = kAppPathsPass;
    for (const bool wow64 : {false, true})
        WalkKeys(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths",
                 wow64, true, 0, 2, "", CountOnly, 0);
    pass_ = kMuiCachePass;
    for (const bool wow64 : {false, true})
        WalkKeys(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache", wow64,
                 true, 0, 0, "", CountOnly, 0);
}

void TNVLXSoftLocation::ValueVisited(HKEY Root, const std::string& Key,
                                     const std::string& ValueName, int, int, bool Wow64) {
    if (IsMruListName(ValueName))
        return;
    Throttle();
    if (IsExcludedKey(Root, Key))
        return;
    // An application's default value (its program) is left alone; its named values, such as
    // "Path", are examined.
    const bool examined = (pass_ == kAppPathsPass && !ValueName.empty()) ||
                          EqualsUpper(ValueName, "PATH") || pass_ == kMuiCachePass;
    if (!examined)
        return;
    // Each MUICache value name is a program path; its data is the program's display name.
    const std::string t =
        pass_ == kAppPathsPass ? ReadValueText(Root, Key, ValueName, Wow64, false) : ValueName;
    if (t.empty())
        return;
    const std::string p = StandardPreparation(t);
    if (IsExcluded(p))
        return;
    const auto path = LeadingDrivePath(p);
    if (!path || !DrivePathMissing(*path))
        return;
    ReportValue(kSectionSoftwareLocations, Root, Key, ValueName,
                ReadValueText(Root, Key, ValueName, Wow64, false), Wow64,
                RegistrationKey(Root, Key));
}

} // namespace lx::common
