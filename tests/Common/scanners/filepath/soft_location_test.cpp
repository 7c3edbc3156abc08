#include "Common/scanners/filepath/SoftLocation.h"
#include "ScanFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::Scan;
using test::ScanMachine;
using ::testing::ElementsAre;

constexpr const char* kAppPaths = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths)";
constexpr const char* kMuiCache = R"(Software\Microsoft\Windows\ShellNoRoam\MUICache)";

TEST(SoftLocationScan, TestsNamedAppPathValuesAndMuiCacheValueNames) {
    ScanMachine m;
    auto& r = m.registry;
    const std::string app = kAppPaths;
    // The program (default value) is never examined, its folder ("Path") is.
    r.str(HKEY_LOCAL_MACHINE, app + R"(\gone.exe)", "", R"(C:\Gone\gone.exe)");
    r.str(HKEY_LOCAL_MACHINE, app + R"(\gone.exe)", "Path", R"(C:\Gone)");
    r.str(HKEY_LOCAL_MACHINE, app + R"(\app.exe)", "", R"(C:\Program Files\App\app.exe)");
    r.str(HKEY_LOCAL_MACHINE, app + R"(\app.exe)", "Path", R"(C:\Program Files\App)");
    // MaxLevel 2: an application's sub-key is walked, one more level is not.
    r.str(HKEY_LOCAL_MACHINE, app + R"(\suite.exe\{AB}\sub)", "Helper", R"(C:\Gone\helper.dll)");
    r.str(HKEY_LOCAL_MACHINE, app + R"(\suite.exe\{AB})", "Helper", R"(C:\Gone\helper.dll)");
    // Each MUICache value name is a program path, its data a display name.
    const std::string mui = kMuiCache;
    r.str(HKEY_CURRENT_USER, mui, R"(C:\Gone\old.exe)", "Old Program");
    r.str(HKEY_CURRENT_USER, mui, R"(C:\Program Files\App\app.exe)", "App");
    r.str(HKEY_CURRENT_USER, mui, R"(@C:\Gone\shell.dll,-101)", "Resource");
    r.str(HKEY_CURRENT_USER, mui, "LangID", R"(C:\Gone\lang.dll)");
    r.dword(HKEY_CURRENT_USER, mui, R"(C:\Gone\counted.exe)", 3);

    const std::string hklm = "HKEY_LOCAL_MACHINE\\" + app;
    const std::string hkcu = "HKEY_CURRENT_USER\\" + mui;
    EXPECT_THAT(Scan<TNVLXSoftLocation>(kSectionSoftwareLocations),
                ElementsAre(hklm + R"(\gone.exe : Path = C:\Gone)",
                            hklm + R"(\suite.exe\{AB} : Helper = C:\Gone\helper.dll => )" + hklm +
                                R"(\suite.exe\{AB})",
                            hkcu + R"( : C:\Gone\old.exe = Old Program)",
                            hkcu + R"( : C:\Gone\counted.exe = )"));
}

TEST(SoftLocationScan, AppPathsPerViewAndTheUsersCacheOnce) {
    ScanMachine m(true);
    auto& r = m.registry;
    const std::string app = kAppPaths;
    r.str(HKEY_LOCAL_MACHINE, app + R"(\x86.exe)", "Path", R"(C:\Gone86)");
    r.str(HKEY_LOCAL_MACHINE, app + R"(\x64.exe)", "Path", R"(C:\Gone64)", true);
    r.str(HKEY_CURRENT_USER, kMuiCache, R"(C:\Gone\old.exe)", "Old");
    const std::string hklm = "HKEY_LOCAL_MACHINE\\" + app;
    const std::string hkcu = std::string("HKEY_CURRENT_USER\\") + kMuiCache;
    EXPECT_THAT(Scan<TNVLXSoftLocation>(kSectionSoftwareLocations),
                ElementsAre(hklm + R"(\x86.exe : Path = C:\Gone86)",
                            hklm + R"(\x64.exe : Path = C:\Gone64 [64])",
                            hkcu + R"( : C:\Gone\old.exe = Old)"));
}

} // namespace
} // namespace lx::common
