#include "Common/scanners/filepath/SystemSettingsErrors.h"

#include "Common/PathProbe.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/scanners/filepath/PathCheck.h"
#include "platform/text/Encoding.h"

namespace lx::common {

using namespace filepath;

namespace {

constexpr int kShellPass = 0;
constexpr int kRatingsPass = 1;

} // namespace

void TNVLXSystemSettingsErrors::ScanRoots(bool CountOnly) {
    NotifySectionStarted();
    pass_ = kShellPass;
    for (const bool wow64 : {false, true}) {
        WalkKeys(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer",
                 wow64, true, 0, 0, "", CountOnly, 0);
        WalkKeys(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\policies",
                 wow64, true, 0, 0, "", CountOnly, 0);
    }
    pass_ = kRatingsPass;
    for (const bool wow64 : {false, true})
        WalkKeys(HKEY_LOCAL_MACHINE,
                 "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\policies\\ratings", wow64, true, 0,
                 1, "", CountOnly, 0);
}

void TNVLXSystemSettingsErrors::ValueVisited(HKEY Root, const std::string& Key,
                                             const std::string& ValueName, int, int, bool Wow64) {
    if (IsMruListName(ValueName))
        return;
    Throttle();
    if (IsExcludedKey(Root, Key))
        return;
    // The ratings password value is reported whatever it holds, without a path test.
    if (pass_ == kRatingsPass && text::equalsNoCase(ValueName, "Key")) {
        ReportValue(kSectionSystemSettings, Root, Key, ValueName,
                    ReadValueText(Root, Key, ValueName, Wow64, false), Wow64);
        return;
    }
    const std::string data = ReadValueText(Root, Key, ValueName, Wow64, false);
    if (data.empty())
        return;
    const std::string p = StandardPreparation(data);
    if (IsExcluded(p) || MentionsDotNet(data))
        return;
    const auto path = LeadingDrivePath(p);
    if (path && DrivePathMissing(*path))
        ReportValue(kSectionSystemSettings, Root, Key, ValueName, data, Wow64);
}

} // namespace lx::common
