#include "Common/scanners/other/HistoryList.h"

#include "Common/NoCaseText.h"
#include "Common/PathCuts.h"
#include "Common/PathPatterns.h"
#include "Common/PathProbe.h"
#include "Common/RootKeys.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/scanners/other/ScanText.h"

namespace lx::common {

namespace {
constexpr const char* kOpenSaveMru =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU";
}

void TNVLXHistoryList::ScanRoots(bool CountOnly) {
    NotifySectionStarted();
    for (const bool wow64 : {false, true})
        WalkKeys(HKEY_CURRENT_USER, kOpenSaveMru, wow64, true, 0, 2, "", CountOnly, 0);
}

void TNVLXHistoryList::ValueVisited(HKEY Root, const std::string& KeyPath,
                                    const std::string& ValueName, int, int, bool Wow64) {
    if (other::IsMruListName(ValueName))
        return;
    Throttle();
    const std::string data = ReadValueText(Root, KeyPath, ValueName, Wow64, false);
    if (data.empty())
        return;
    std::string p = other::ExpandForScan(data);
    if (IsExcludedKey(Root, KeyPath) || IsExcluded(p))
        return;
    CutArgumentsInPlace(p);
    if (EqualsUpper(p, "LANGID"))
        return;
    // Only upper-case drive letters, anywhere in the text.
    const PathMatch m = PatternP1Upper().Search(p);
    if (m && IsPathMissing(m.Group(0)))
        ReportValue(kSectionHistoryList, Root, KeyPath, ValueName, data, Wow64);
}

} // namespace lx::common
