#include "Common/scanners/filepath/WindowsServices.h"
#include "ScanFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::Recorder;
using test::Scan;
using test::ScanMachine;
using ::testing::ElementsAre;

constexpr const char* kServices = R"(SYSTEM\CurrentControlSet\Services)";

TEST(WindowsServicesScan, FindsTheDrivePathAnywhereAndReportsThePathTested) {
    ScanMachine m;
    auto& r = m.registry;
    const std::string svc = std::string(kServices) + R"(\Svc)";
    r.str(HKEY_LOCAL_MACHINE, svc, "ImagePath", R"(C:\Gone\svc.exe -k netsvcs)", false,
          REG_EXPAND_SZ);
    r.str(HKEY_LOCAL_MACHINE, svc, "Launcher", R"(rundll32 C:\Gone\lib.dll)");
    r.str(HKEY_LOCAL_MACHINE, svc, "Kernel", R"(\SystemRoot\System32\drivers\gone.sys)");
    // Missing with no file name to pick out: nothing is reported.
    r.str(HKEY_LOCAL_MACHINE, svc, "NoExtension", R"(C:\Gone\daemon)");
    // Only the exact "MRUList" is left alone here. Short names are not made long, so a missing
    // file in an existing short-named folder is still seen as missing.
    r.str(HKEY_LOCAL_MACHINE, svc, "MRUList", R"(C:\Gone\mru.dat)");
    r.str(HKEY_LOCAL_MACHINE, std::string(kServices) + R"(\Other)", "mrulist",
          R"(C:\Gone\mru.dat)");
    r.str(HKEY_LOCAL_MACHINE, std::string(kServices) + R"(\Other)", "Short",
          R"(C:\PROGRA~1\App\gone.dat)");
    r.str(HKEY_LOCAL_MACHINE, std::string(kServices) + R"(\Other)", "Present",
          R"(%APPDIR%\tool.dat)");
    // No walk depth limit; the key exclusions do not apply, path exclusions do.
    r.str(HKEY_LOCAL_MACHINE, svc + R"(\Parameters\Deep)", "ServiceDll", R"(C:\Gone\svc.dll)");
    r.str(HKEY_LOCAL_MACHINE, svc + R"(\Parameters\Deep)", "Excluded", R"(C:\Excluded\a.dll)");

    test::FakeSettings settings;
    settings.keys = R"(Services\Svc)";
    settings.folder = R"(C:\Excluded)";
    const std::string other = std::string("HKEY_LOCAL_MACHINE\\") + kServices + R"(\Other : )";
    const std::string key = "HKEY_LOCAL_MACHINE\\" + svc;
    EXPECT_THAT(Scan<TNVLXWindowsServices>(kSectionWindowsServices, settings),
                ElementsAre(other + R"(mrulist = C:\Gone\mru.dat)",
                            other + R"(Short = C:\PROGRA~1\App\gone.dat)",
                            key + R"(\Parameters\Deep : ServiceDll = C:\Gone\svc.dll)",
                            key + R"( : ImagePath = C:\Gone\svc.exe)",
                            key + R"( : Launcher = C:\Gone\lib.dll)"));
}

TEST(WindowsServicesScan, CountingPassDoesNothingAndBothViewsAreScanned) {
    ScanMachine m(true);
    m.registry.str(HKEY_LOCAL_MACHINE, std::string(kServices) + R"(\Svc)", "ImagePath",
                   R"(C:\Gone\svc.exe)");
    Recorder page;
    ScopedNotifyTarget shown(page);
    const std::string key = std::string("HKEY_LOCAL_MACHINE\\") + kServices + R"(\Svc : )";
    EXPECT_THAT(Scan<TNVLXWindowsServices>(kSectionWindowsServices),
                ElementsAre(key + R"(ImagePath = C:\Gone\svc.exe)",
                            key + R"(ImagePath = C:\Gone\svc.exe [64])"));
    EXPECT_EQ(page.sections, 1);
    EXPECT_EQ(page.items, 2);
    EXPECT_TRUE(page.progress.empty());
}

} // namespace
} // namespace lx::common
