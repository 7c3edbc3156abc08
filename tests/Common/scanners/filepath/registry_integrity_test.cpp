#include "Common/scanners/filepath/RegistryIntegrity.h"
#include "ScanFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::FakeSettings;
using test::Recorder;
using test::Scan;
using test::ScanMachine;
using ::testing::ElementsAre;

// The canonical path check, on values the three walks reach and on the shapes of text it must
// and must not report.
TEST(RegistryIntegrityScan, ReportsMissingDrivePathsInItsThreeWalks) {
    ScanMachine m;
    auto& r = m.registry;
    const char* env = "Environment";
    r.str(HKEY_CURRENT_USER, env, "Gone", R"(C:\Gone\app.exe)");
    // Arguments: the whole text is missing, but P2 picks out the program.
    r.str(HKEY_CURRENT_USER, env, "Args", R"(C:\Program Files\App\tool.dat -x)");
    r.str(HKEY_CURRENT_USER, env, "ArgsGone", R"(C:\Program Files\App\gone.dat -x)");
    r.str(HKEY_CURRENT_USER, env, "Present", R"(C:\Lib\present.dll)");
    r.str(HKEY_CURRENT_USER, env, "Folder", R"(C:\Present\)");
    r.str(HKEY_CURRENT_USER, env, "MRUList", R"(C:\Gone\a.exe)");
    r.str(HKEY_CURRENT_USER, "Console", "mrulist", R"(C:\Gone\a.exe)");
    // Resource references, lists and wildcard texts are never reported.
    r.str(HKEY_CURRENT_USER, env, "Resource", R"(C:\Gone\res.dll,-101)");
    r.str(HKEY_CURRENT_USER, env, "At", R"(C:\Gone\@res.dll)");
    r.str(HKEY_CURRENT_USER, env, "Question", R"(C:\Gone\?.dll)");
    // Only C: to Z:, and only at the start.
    r.str(HKEY_CURRENT_USER, env, "FloppyA", R"(A:\setup.exe)");
    r.str(HKEY_CURRENT_USER, env, "FloppyB", R"(b:\setup.exe)");
    r.str(HKEY_CURRENT_USER, env, "Unc", R"(\\server\share\gone.exe)");
    r.str(HKEY_CURRENT_USER, env, "Embedded", R"(run C:\Gone\a.dat)");
    // Expanded and long-named before the test; reported as read.
    r.str(HKEY_CURRENT_USER, env, "Expand", R"(%APPDIR%\gone.dat)", false, REG_EXPAND_SZ);
    r.str(HKEY_CURRENT_USER, env, "ExpandHere", R"(%APPDIR%\tool.dat)", false, REG_EXPAND_SZ);
    r.str(HKEY_CURRENT_USER, env, "Short", R"(C:\PROGRA~1\App\tool.dat)");
    r.str(HKEY_CURRENT_USER, env, "Quoted", "\"C:\\Gone\\q.dat\" arg");
    r.dword(HKEY_CURRENT_USER, env, "Number", 5);
    r.str(HKEY_CURRENT_USER, env, "Excluded", R"(C:\Excluded\gone.dat)");
    r.str(HKEY_CURRENT_USER, "", "RootValue", R"(C:\Gone\root.dat)");
    // MaxLevel 1 below the hive roots; no limit below "Directory".
    r.str(HKEY_CURRENT_USER, "Software\\Vendor", "Deep", R"(C:\Gone\deep.dat)");
    r.str(HKEY_CURRENT_USER, "Directory\\a\\b\\c", "Deep", R"(C:\Gone\dir.dat)");
    r.str(HKEY_CURRENT_USER, "Directory\\Skipped", "x", R"(C:\Gone\skip.dat)");
    r.str(HKEY_CLASSES_ROOT, "txtfile", "", R"(C:\Gone\open.exe)");
    r.str(HKEY_CLASSES_ROOT, "txtfile\\shell\\open\\command", "", R"(C:\Gone\open.exe)");

    FakeSettings settings;
    settings.keys = R"(HKEY_CURRENT_USER\Directory\Skipped)";
    settings.folder = R"(c:\excluded)";
    EXPECT_THAT(
        Scan<TNVLXRegistryIntegrity>(kSectionRegistryIntegrity, settings),
        ElementsAre(
            R"(HKEY_CLASSES_ROOT\txtfile :  = C:\Gone\open.exe)",
            R"(HKEY_CURRENT_USER\ : RootValue = C:\Gone\root.dat)",
            R"(HKEY_CURRENT_USER\Environment : Gone = C:\Gone\app.exe)",
            R"(HKEY_CURRENT_USER\Environment : ArgsGone = C:\Program Files\App\gone.dat -x)",
            R"(HKEY_CURRENT_USER\Environment : Expand = %APPDIR%\gone.dat)",
            R"(HKEY_CURRENT_USER\Environment : Quoted = C:\Gone\q.dat)",
            R"(HKEY_CURRENT_USER\Directory\a\b\c : Deep = C:\Gone\dir.dat)"));
}

// A 64-bit machine: every walk runs again in the 64-bit view. The user's keys are the same in
// both views, so their problems are listed once; the class identifiers differ per view.
TEST(RegistryIntegrityScan, WalksBothViewsOnA64BitMachine) {
    ScanMachine m(true);
    auto& r = m.registry;
    r.str(HKEY_CURRENT_USER, "Environment", "Gone", R"(C:\Gone\app.exe)");
    r.str(HKEY_CLASSES_ROOT, "CLSID", "x86", R"(C:\Gone\x86.dll)");
    r.str(HKEY_CLASSES_ROOT, "CLSID", "x64", R"(C:\Gone\x64.dll)", true);
    EXPECT_THAT(Scan<TNVLXRegistryIntegrity>(kSectionRegistryIntegrity),
                ElementsAre(R"(HKEY_CLASSES_ROOT\CLSID : x86 = C:\Gone\x86.dll)",
                            R"(HKEY_CURRENT_USER\Environment : Gone = C:\Gone\app.exe)",
                            R"(HKEY_CLASSES_ROOT\CLSID : x64 = C:\Gone\x64.dll [64])"));
}

TEST(RegistryIntegrityScan, StartsTheSectionInBothPassesAndAnnouncesEachProblem) {
    ScanMachine m;
    m.registry.str(HKEY_CURRENT_USER, "Environment", "a", R"(C:\Gone\a.dat)");
    m.registry.str(HKEY_CURRENT_USER, "Environment", "b", R"(C:\Gone\b.dat)");
    Recorder page;
    ScopedNotifyTarget shown(page);
    EXPECT_EQ(Scan<TNVLXRegistryIntegrity>(kSectionRegistryIntegrity).size(), 2u);
    EXPECT_EQ(page.sections, 2);
    EXPECT_EQ(page.items, 2);
    EXPECT_EQ(page.finished, 1);
}

} // namespace
} // namespace lx::common
