#include "Common/scanners/other/DeviceDrivers.h"

#include "Common/PathCuts.h"
#include "Common/PathProbe.h"
#include "Common/RootKeys.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/scanners/other/ScanText.h"

namespace lx::common {

namespace {

constexpr const char* kDrivers32 = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32";

// Command-line switches and kernel object paths ("\SystemRoot\...", "\??\C:\...").
bool notAFilePath(const std::string& p) {
    for (const char* mark : {"/", "-", "\\SystemRoot", "\\??\\"})
        if (other::Contains(p, mark))
            return true;
    return false;
}

// "System32\drivers\x.sys": a folder below the Windows folder, named without a drive.
bool relativeToWindows(const std::string& p) {
    const auto slash = p.find('\\');
    return slash != std::string::npos && slash >= 1 && !other::Contains(p, ":") &&
           (other::Contains(p, "System") || other::Contains(p, "system"));
}

} // namespace

void TNVLXDeviceDrivers::ScanRoots(bool CountOnly) {
    NotifySectionStarted();
    for (const bool wow64 : {false, true})
        WalkKeys(HKEY_LOCAL_MACHINE, kDrivers32, wow64, true, 0, 0, "", CountOnly, 0);
}

void TNVLXDeviceDrivers::ValueVisited(HKEY Root, const std::string& KeyPath,
                                      const std::string& ValueName, int, int, bool Wow64) {
    if (other::IsMruListName(ValueName) || ValueName != "ImagePath")
        return;
    Throttle();
    const std::string data = ReadValueText(Root, KeyPath, ValueName, Wow64, false);
    if (data.empty())
        return;
    std::string p = other::ExpandForScan(data);
    if (notAFilePath(p))
        return;
    p = CaretCut(QuoteCut(p));
    if (IsExcludedKey(Root, KeyPath))
        return;
    if (!other::Contains(data, "%") && relativeToWindows(p))
        p = other::WindowsFolder() + "\\" + p;
    if (!FileExists(p))
        ReportValue(kSectionDeviceDrivers, Root, KeyPath, ValueName, data, Wow64);
}

} // namespace lx::common
