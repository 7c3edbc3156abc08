#include "Common/scanners/filepath/SharedPrograms.h"
#include "ScanFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::Scan;
using test::ScanMachine;
using ::testing::ElementsAre;

constexpr const char* kSharedDlls = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\SharedDLLs)";

TEST(SharedProgramsScan, TestsEachValueNameAsAFilePath) {
    ScanMachine m;
    auto& r = m.registry;
    const std::string key = kSharedDlls;
    r.dword(HKEY_LOCAL_MACHINE, key, R"(C:\Gone\shared.dll)", 2);
    r.dword(HKEY_LOCAL_MACHINE, key, R"(C:\Lib\present.dll)", 1);
    r.dword(HKEY_LOCAL_MACHINE, key, R"(C:\PROGRA~1\App\app.exe)", 1);
    r.dword(HKEY_LOCAL_MACHINE, key, R"(%APPDIR%\gone.ocx)", 1);
    r.dword(HKEY_LOCAL_MACHINE, key, R"(C:\Windows\Microsoft.NET\Framework\gone.dll)", 1);
    r.dword(HKEY_LOCAL_MACHINE, key, R"(C:\Excluded\gone.dll)", 1);
    // The data is never a path here; a string is reported as it reads.
    r.str(HKEY_LOCAL_MACHINE, key, "Counter", R"(C:\Gone\data.dll)");
    r.str(HKEY_LOCAL_MACHINE, key, R"(C:\Gone\named.dll)", "seven");
    // MaxLevel 1: one sub-key level.
    r.dword(HKEY_LOCAL_MACHINE, key + R"(\Group)", R"(C:\Gone\group.dll)", 1);
    r.dword(HKEY_LOCAL_MACHINE, key + R"(\Group\Deeper)", R"(C:\Gone\deeper.dll)", 1);

    test::FakeSettings settings;
    settings.drive = R"(C:\EXCLUDED)";
    const std::string hklm = "HKEY_LOCAL_MACHINE\\" + key;
    EXPECT_THAT(Scan<TNVLXSharedPrograms>(kSectionSharedPrograms, settings),
                ElementsAre(hklm + R"( : C:\Gone\shared.dll = )",
                            hklm + R"( : %APPDIR%\gone.ocx = )",
                            hklm + R"( : C:\Gone\named.dll = seven)",
                            hklm + R"(\Group : C:\Gone\group.dll = )"));
}

TEST(SharedProgramsScan, EachViewHasItsOwnList) {
    ScanMachine m(true);
    m.registry.str(HKEY_LOCAL_MACHINE, kSharedDlls, R"(C:\Gone\x86.dll)", "");
    m.registry.str(HKEY_LOCAL_MACHINE, kSharedDlls, R"(C:\Gone\x64.dll)", "", true);
    const std::string hklm = std::string("HKEY_LOCAL_MACHINE\\") + kSharedDlls;
    EXPECT_THAT(
        Scan<TNVLXSharedPrograms>(kSectionSharedPrograms),
        ElementsAre(hklm + R"( : C:\Gone\x86.dll = )", hklm + R"( : C:\Gone\x64.dll =  [64])"));
}

} // namespace
} // namespace lx::common
