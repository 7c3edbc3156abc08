#include "Common/scanners/other/FontLocation.h"

#include "Common/PathProbe.h"
#include "Common/RootKeys.h"
#include "Common/ScanNotify.h"
#include "Common/ScanState.h"
#include "Common/SectionCatalogue.h"
#include "Common/scanners/other/ScanText.h"
#include "platform/win32/SystemApi.h"

namespace lx::common {

namespace {

constexpr const char* kFontKeys[] = {
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Fonts",
};

std::string shellFontsFolder() {
    LPITEMIDLIST pidl = nullptr;
    if (SHGetSpecialFolderLocation(nullptr, CSIDL_FONTS, &pidl) != S_OK || !pidl)
        return {};
    char path[MAX_PATH + 1] = {};
    const bool ok = SHGetPathFromIDListA(pidl, path) != FALSE;
    ILFree(pidl);
    return ok ? std::string(path) : std::string();
}

} // namespace

TNVLXFontLocation::TNVLXFontLocation() : fontsFolder_(shellFontsFolder()) {}

TNVLXFontLocation::TNVLXFontLocation(const ScanSettingsSource& settings)
    : TNVLXRegistryCommon(settings), fontsFolder_(shellFontsFolder()) {}

void TNVLXFontLocation::ScanRoots(bool CountOnly) {
    NotifySectionStarted();
    for (const bool wow64 : {false, true})
        for (const char* key : kFontKeys)
            WalkKeys(HKEY_LOCAL_MACHINE, key, wow64, true, 0, 1, "", CountOnly, 0);
}

void TNVLXFontLocation::ValueVisited(HKEY Root, const std::string& KeyPath,
                                     const std::string& ValueName, int, int, bool Wow64) {
    if (ValueName == "MRUList")
        return;
    Throttle();
    const std::string data = ReadValueText(Root, KeyPath, ValueName, Wow64, false);
    if (IsExcludedKey(Root, KeyPath) || data.empty())
        return;
    // Installers write "%WINDIR%\Fonts\x.ttf" as often as a bare name. A bare name lives in the
    // fonts folder; without one it is looked for in the current drive's root ("\name").
    const std::string font = other::ExpandForScan(data);
    const std::string file = other::Contains(font, "\\") ? font : fontsFolder_ + "\\" + font;
    if (!FileExists(file))
        ReportValue(kSectionWindowsFonts, Root, KeyPath, ValueName, data, Wow64);
}

} // namespace lx::common
