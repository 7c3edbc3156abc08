#include "Common/scanners/filepath/SystemSettingsErrors.h"
#include "ScanFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::Scan;
using test::ScanMachine;
using ::testing::ElementsAre;

constexpr const char* kExplorer = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer)";
constexpr const char* kPolicies = R"(SOFTWARE\Microsoft\Windows\CurrentVersion\policies)";

TEST(SystemSettingsErrorsScan, TestsShellKeysAndReportsTheRatingsKeyUntested) {
    ScanMachine m;
    auto& r = m.registry;
    const std::string explorer = kExplorer;
    const std::string policies = kPolicies;
    r.str(HKEY_LOCAL_MACHINE, explorer + R"(\A\B\C\D)", "Handler", R"(C:\Gone\handler.dll)");
    r.str(HKEY_LOCAL_MACHINE, explorer, "Present", R"(C:\Lib\present.dll)");
    r.str(HKEY_LOCAL_MACHINE, explorer, "DotNet", R"(C:\Windows\Microsoft.NET\gone.dll)");
    r.str(HKEY_LOCAL_MACHINE, policies + R"(\Explorer)", "Wallpaper", R"(C:\Gone\wall.bmp)");
    // Walked by both passes: tested in the first, reported as it stands in the second, down
    // to one level below "ratings".
    r.value(HKEY_LOCAL_MACHINE, policies + R"(\ratings)", "Key", REG_BINARY, "\x01\x02");
    r.str(HKEY_LOCAL_MACHINE, policies + R"(\ratings\Sub)", "KEY", "stored hash");
    r.str(HKEY_LOCAL_MACHINE, policies + R"(\ratings\Sub\Deeper)", "key", "stored hash");
    r.str(HKEY_LOCAL_MACHINE, policies + R"(\ratings)", "FileName0", R"(C:\Gone\rules.rat)");

    const std::string e = "HKEY_LOCAL_MACHINE\\" + explorer;
    const std::string p = "HKEY_LOCAL_MACHINE\\" + policies;
    EXPECT_THAT(Scan<TNVLXSystemSettingsErrors>(kSectionSystemSettings),
                ElementsAre(e + R"(\A\B\C\D : Handler = C:\Gone\handler.dll)",
                            p + R"(\Explorer : Wallpaper = C:\Gone\wall.bmp)",
                            p + R"(\ratings : FileName0 = C:\Gone\rules.rat)",
                            p + R"(\ratings : Key = )",
                            p + R"(\ratings : FileName0 = C:\Gone\rules.rat)",
                            p + R"(\ratings\Sub : KEY = stored hash)"));
}

// The policies are shared by both views (listed once), the Explorer key is not.
TEST(SystemSettingsErrorsScan, EachPassWalksBothViews) {
    ScanMachine m(true);
    auto& r = m.registry;
    r.str(HKEY_LOCAL_MACHINE, kExplorer, "x64", R"(C:\Gone\x64.dll)", true);
    r.str(HKEY_LOCAL_MACHINE, std::string(kPolicies) + R"(\ratings)", "Key", "hash");
    const std::string p = std::string("HKEY_LOCAL_MACHINE\\") + kPolicies + R"(\ratings : )";
    EXPECT_THAT(Scan<TNVLXSystemSettingsErrors>(kSectionSystemSettings),
                ElementsAre(std::string("HKEY_LOCAL_MACHINE\\") + kExplorer +
                                R"( : x64 = C:\Gone\x64.dll [64])",
                            p + "Key = hash"));
}

} // namespace
} // namespace lx::common
