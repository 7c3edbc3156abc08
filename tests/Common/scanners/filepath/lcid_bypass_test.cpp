#include "Common/scanners/filepath/LcidBypass.h"
#include "ScanFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::FakeSettings;
using test::Scan;
using test::ScanMachine;
using ::testing::ElementsAre;

constexpr const char* kClass = R"(CLSID\{11111111-2222-3333-4444-555555555555})";
constexpr const char* kLib = R"(TypeLib\{66666666-7777-8888-9999-000000000000})";

TEST(LcidBypassScan, ReportsClassFilesWithTheirWholeClassKey) {
    ScanMachine m;
    auto& r = m.registry;
    const std::string cls = kClass;
    r.str(HKEY_CLASSES_ROOT, cls + "\\InprocServer32", "", R"(C:\Gone\ctl.dll)");
    r.str(HKEY_CLASSES_ROOT, cls + "\\InprocServer32", "Present", R"(C:\Lib\present.dll)");
    // The comma cut: an icon index no longer hides the file.
    r.str(HKEY_CLASSES_ROOT, cls + "\\DefaultIcon", "", R"(C:\Gone\icons.dll,-101)");
    r.str(HKEY_CLASSES_ROOT, cls + "\\DefaultIcon", "HereIcon", R"(C:\Lib\present.dll,3)");
    // Texts naming a class are skipped.
    r.str(HKEY_CLASSES_ROOT, cls + "\\TreatAs", "", R"(C:\Gone\{x}.dll)");
    // A named value of a help folder key is only special below TypeLib.
    r.str(HKEY_CLASSES_ROOT, cls + "\\HELPDIR", "Note", "not a path");
    // MaxLevel 4 below CLSID: level 4 is walked, level 5 is not.
    r.str(HKEY_CLASSES_ROOT, cls + "\\a\\b\\c", "", R"(C:\Gone\level4.dll)");
    r.str(HKEY_CLASSES_ROOT, cls + "\\a\\b\\c\\d", "", R"(C:\Gone\level5.dll)");
    // Sub-keys come in name order, so this one is met before the class.
    r.str(HKEY_CLASSES_ROOT, R"(CLSID\NoBraces)", "", R"(C:\Gone\plain.dll)");
    r.str(HKEY_CLASSES_ROOT, R"(CLSID\Excluded)", "", R"(C:\Gone\skipped.dll)");

    FakeSettings settings;
    settings.keys = R"(CLSID\Excluded)";
    const std::string related = std::string("HKEY_CLASSES_ROOT\\") + kClass;
    const std::string key = "HKEY_CLASSES_ROOT\\" + cls;
    EXPECT_THAT(Scan<TNVLXLcidBypass>(kSectionCustomControls, settings),
                ElementsAre(R"(HKEY_CLASSES_ROOT\CLSID\NoBraces :  = C:\Gone\plain.dll)",
                            key + R"(\a\b\c :  = C:\Gone\level4.dll => )" + related,
                            key + R"(\DefaultIcon :  = C:\Gone\icons.dll,-101 => )" + related,
                            key + R"(\InprocServer32 :  = C:\Gone\ctl.dll => )" + related));
}

TEST(LcidBypassScan, TypeLibrariesAreWalkedWithoutLimitAndHelpFolderNamesReportedUntested) {
    ScanMachine m;
    auto& r = m.registry;
    const std::string lib = kLib;
    r.str(HKEY_CLASSES_ROOT, lib + R"(\1.0\0\win32)", "", R"(C:\Gone\lib.tlb)");
    r.str(HKEY_CLASSES_ROOT, lib + R"(\1.0\0\win32\x\y\z)", "", R"(C:\Gone\deep.tlb)");
    r.str(HKEY_CLASSES_ROOT, lib + R"(\1.0\HELPDIR)", "", R"(C:\Present)");
    r.str(HKEY_CLASSES_ROOT, lib + R"(\1.0\HELPDIR)", "Stray", "any text at all");
    r.str(HKEY_CLASSES_ROOT, lib + R"(\2.0\helpdir)", "", R"(C:\Gone\help)");
    r.dword(HKEY_CLASSES_ROOT, lib + R"(\2.0\helpdir)", "Flags", 1);

    const std::string key = "HKEY_CLASSES_ROOT\\" + lib;
    const std::string related = " => " + key;
    EXPECT_THAT(Scan<TNVLXLcidBypass>(kSectionCustomControls),
                ElementsAre(key + R"(\1.0\0\win32 :  = C:\Gone\lib.tlb)" + related,
                            key + R"(\1.0\0\win32\x\y\z :  = C:\Gone\deep.tlb)" + related,
                            key + R"(\1.0\HELPDIR : Stray = any text at all)",
                            key + R"(\2.0\helpdir :  = C:\Gone\help)" + related));
}

// Class identifiers differ per view; the type libraries are one key in both, listed once.
TEST(LcidBypassScan, EachPassWalksBothViewsBeforeTheNext) {
    ScanMachine m(true);
    auto& r = m.registry;
    const std::string cls = kClass;
    r.str(HKEY_CLASSES_ROOT, cls + "\\InprocServer32", "", R"(C:\Gone\x86.dll)");
    r.str(HKEY_CLASSES_ROOT, cls + "\\InprocServer32", "", R"(C:\Gone\x64.dll)", true);
    r.str(HKEY_CLASSES_ROOT, std::string(kLib) + R"(\1.0\0\win64)", "", R"(C:\Gone\lib.tlb)");
    const std::string key = "HKEY_CLASSES_ROOT\\" + cls;
    const std::string libKey = std::string("HKEY_CLASSES_ROOT\\") + kLib;
    EXPECT_THAT(Scan<TNVLXLcidBypass>(kSectionCustomControls),
                ElementsAre(key + R"(\InprocServer32 :  = C:\Gone\x86.dll => )" + key,
                            key + R"(\InprocServer32 :  = C:\Gone\x64.dll [64] => )" + key,
                            libKey + R"(\1.0\0\win64 :  = C:\Gone\lib.tlb => )" + libKey));
}

} // namespace
} // namespace lx::common
