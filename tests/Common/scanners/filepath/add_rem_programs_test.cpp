#include "Common/scanners/filepath/AddRemPrograms.h"
#include "ScanFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::Scan;
using test::ScanMachine;
using ::testing::ElementsAre;

constexpr const char* kFolders = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Installer\Folders)";
constexpr const char* kUninstall = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall)";

TEST(AddRemProgramsScan, TestsNameAndDataEachWholeFromTheDriveOn) {
    ScanMachine m;
    auto& r = m.registry;
    const std::string app = std::string(kUninstall) + R"(\App)";
    r.str(HKEY_LOCAL_MACHINE, app, "UninstallString", R"(C:\Gone\uninst.exe /x)");
    r.str(HKEY_LOCAL_MACHINE, app, "DisplayIcon", R"(C:\Gone\app.exe,0)");
    r.str(HKEY_LOCAL_MACHINE, app, "Readme", R"(C:\Lib\present.dat)");
    // A command is read as its program and arguments: the program decides.
    r.str(HKEY_LOCAL_MACHINE, app, "Modify", R"(C:\Program Files\App\tool.dat -x)");
    r.str(HKEY_LOCAL_MACHINE, app, "Repair", R"(C:\Program Files\App\gone.dat -x)");
    r.str(HKEY_LOCAL_MACHINE, app, "DisplayName", "App");
    r.str(HKEY_LOCAL_MACHINE, app, "DotNet", R"(C:\Windows\Microsoft.NET\gone.dat)");
    // A value whose name and data both name missing files gives two problems.
    r.str(HKEY_LOCAL_MACHINE, app, R"(C:\Gone\name.dat)", R"(%APPDIR%\gone.dat)");
    r.str(HKEY_LOCAL_MACHINE, app + R"(\Patch)", "Log", R"(C:\Gone\patch.log)");
    r.str(HKEY_LOCAL_MACHINE, app + R"(\Patch\Deeper)", "Log", R"(C:\Gone\deeper.log)");
    r.str(HKEY_LOCAL_MACHINE, std::string(kUninstall) + R"(\Skipped)", "UninstallString",
          R"(C:\Gone\skipped.exe)");

    test::FakeSettings settings;
    settings.keys = R"(Uninstall\Skipped)";
    const std::string key = "HKEY_LOCAL_MACHINE\\" + app;
    EXPECT_THAT(Scan<TNVLXAddRemPrograms>(kSectionAddRemovePrograms, settings),
                ElementsAre(key + R"( : UninstallString = C:\Gone\uninst.exe)",
                            key + R"( : Repair = C:\Program Files\App\gone.dat -x)",
                            key + R"( : C:\Gone\name.dat = C:\Gone\name.dat)",
                            key + R"( : C:\Gone\name.dat = %APPDIR%\gone.dat)",
                            key + R"(\Patch : Log = C:\Gone\patch.log)"));
}

// The installer's own folder list is walked, but the values of that exact key reach no
// scanner; those of its sub-keys do.
TEST(AddRemProgramsScan, InstallerFolderValuesCountOnlyBelowTheFolderKey) {
    ScanMachine m(true);
    auto& r = m.registry;
    const std::string folders = kFolders;
    r.str(HKEY_LOCAL_MACHINE, folders, R"(C:\Gone\Folder\)", "");
    r.str(HKEY_LOCAL_MACHINE, folders + R"(\Product)", R"(C:\Gone\Product\)", "");
    r.str(HKEY_LOCAL_MACHINE, folders + R"(\Product)", R"(C:\Gone\Product64\)", "", true);
    r.str(HKEY_LOCAL_MACHINE, std::string(kUninstall) + R"(\App64)", "UninstallString",
          R"(C:\Gone\uninst64.exe)", true);
    const std::string key = "HKEY_LOCAL_MACHINE\\" + folders + R"(\Product)";
    EXPECT_THAT(Scan<TNVLXAddRemPrograms>(kSectionAddRemovePrograms),
                ElementsAre(key + R"( : C:\Gone\Product\ = C:\Gone\Product\)",
                            key + R"( : C:\Gone\Product64\ = C:\Gone\Product64\ [64])",
                            std::string("HKEY_LOCAL_MACHINE\\") + kUninstall +
                                R"(\App64 : UninstallString = C:\Gone\uninst64.exe [64])"));
}

} // namespace
} // namespace lx::common
