#include "Common/scanners/filepath/StartupPrograms.h"
#include "ScanFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::Scan;
using test::ScanMachine;
using ::testing::ElementsAre;

constexpr const char* kMachineRun = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Run)";
constexpr const char* kUserRun = R"(Software\Microsoft\Windows\CurrentVersion\Run)";

TEST(StartupProgramsScan, TestsRunCommandsNarrowedOnlyByAProgramNameAtTheStart) {
    ScanMachine m;
    auto& r = m.registry;
    const std::string run = kMachineRun;
    // Arguments after ".exe" and around quotes go when the value is read.
    r.str(HKEY_LOCAL_MACHINE, run, "Gone", R"(C:\Gone\tray.exe /background)");
    r.str(HKEY_LOCAL_MACHINE, run, "Quoted", R"("C:\Program Files\App\app.exe" --tray)");
    r.str(HKEY_LOCAL_MACHINE, run, "Args", R"(C:\Program Files\App\tool.dat -x)");
    // No file name to pick out: the whole command is tested, and reported.
    r.str(HKEY_LOCAL_MACHINE, run, "NoExtension", R"(C:\Gone\daemon)");
    // The name before the first dot decides: the folder "App.v2" exists.
    r.str(HKEY_LOCAL_MACHINE, run, "DottedFolder", R"(C:\App.v2\gone.dat)");
    r.str(HKEY_LOCAL_MACHINE, run, "List", R"(C:\Gone\a.dat;C:\Gone\b.dat)");
    r.str(HKEY_LOCAL_MACHINE, run, "DotNet", R"(C:\Windows\Microsoft.NET\ngen.dat)");
    // A rundll32 line is tested by its library.
    r.str(HKEY_LOCAL_MACHINE, run, "Rundll", R"(rundll32 C:\Gone\lib.dll,Entry)");
    r.str(HKEY_LOCAL_MACHINE, run, "RundllHere", R"(rundll32.exe "C:\Lib\present.dll",Entry)");
    r.str(HKEY_LOCAL_MACHINE, run + R"(\Sub\Sub2)", "Deep", R"(C:\Gone\deep.dat)");
    r.str(HKEY_LOCAL_MACHINE, run + R"(\Sub\Sub2\Sub3)", "Deeper", R"(C:\Gone\deeper.dat)");
    r.str(HKEY_CURRENT_USER, kUserRun, "User", R"(C:\Gone\user.exe)");

    const std::string hklm = "HKEY_LOCAL_MACHINE\\" + run;
    EXPECT_THAT(Scan<TNVLXStartupPrograms>(kSectionStartupPrograms),
                ElementsAre(hklm + R"( : Gone = C:\Gone\tray.exe)",
                            hklm + R"( : NoExtension = C:\Gone\daemon)",
                            hklm + R"( : List = C:\Gone\a.dat;C:\Gone\b.dat)",
                            hklm + R"( : Rundll = rundll32 C:\Gone\lib.dll,Entry)",
                            hklm + R"(\Sub\Sub2 : Deep = C:\Gone\deep.dat)",
                            std::string("HKEY_CURRENT_USER\\") + kUserRun +
                                R"( : User = C:\Gone\user.exe)"));
}

// The user's Run key is one key in both views: its problem is listed once.
TEST(StartupProgramsScan, MachineRunKeysPerViewAndTheUsersOnce) {
    ScanMachine m(true);
    auto& r = m.registry;
    r.str(HKEY_LOCAL_MACHINE, kMachineRun, "x86", R"(C:\Gone\x86.exe)");
    r.str(HKEY_LOCAL_MACHINE, kMachineRun, "x64", R"(C:\Gone\x64.exe)", true);
    r.str(HKEY_CURRENT_USER, kUserRun, "User", R"(C:\Gone\user.exe)");
    const std::string hklm = std::string("HKEY_LOCAL_MACHINE\\") + kMachineRun;
    const std::string hkcu = std::string("HKEY_CURRENT_USER\\") + kUserRun;
    EXPECT_THAT(Scan<TNVLXStartupPrograms>(kSectionStartupPrograms),
                ElementsAre(hklm + R"( : x86 = C:\Gone\x86.exe)",
                            hkcu + R"( : User = C:\Gone\user.exe)",
                            hklm + R"( : x64 = C:\Gone\x64.exe [64])"));
}

} // namespace
} // namespace lx::common
