#include "Common/scanners/filepath/InvalidFilesPath.h"
#include "ScanFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::Scan;
using test::ScanMachine;
using ::testing::ElementsAre;

// The value name is examined first; only a name that is itself a drive path lets the data be
// examined, and a name that fails a test ends the value.
TEST(InvalidFilesPathScan, ExaminesTheNameThenTheDataUntilATestFails) {
    ScanMachine m;
    auto& r = m.registry;
    const char* key = R"(SOFTWARE\Vendor)";
    r.str(HKEY_CURRENT_USER, key, R"(C:\Gone\named.txt)", "");
    r.str(HKEY_CURRENT_USER, key, R"(C:\Gone\both.txt)", R"(C:\Gone\data.txt)");
    r.str(HKEY_CURRENT_USER, key, "Setting", R"(C:\Gone\setting.txt)");
    r.str(HKEY_CURRENT_USER, key, "", R"(C:\Gone\default.txt)");
    r.str(HKEY_CURRENT_USER, key, R"(C:\Lib\present.dat)", R"(C:\Gone\after-present.txt)");
    // Missing, and none of the narrowing patterns finds anything: the value ends.
    r.str(HKEY_CURRENT_USER, key, R"(C:\Gone\noext)", R"(C:\Gone\after-noext.txt)");
    r.str(HKEY_CURRENT_USER, key, R"(C:\Windows\Microsoft.NET\x.dll)", R"(C:\Gone\net.txt)");
    r.str(HKEY_CURRENT_USER, key, R"(C:\Program Files\App\tool.dat -x)", "%APPDIR%\\gone.txt",
          false, REG_EXPAND_SZ);
    r.str(HKEY_CURRENT_USER, R"(SOFTWARE\a\b\c)", R"(C:\Gone\level3.txt)", "");
    r.str(HKEY_CURRENT_USER, R"(SOFTWARE\a\b\c\d)", R"(C:\Gone\level4.txt)", "");
    r.str(HKEY_LOCAL_MACHINE, key, R"(C:\Gone\machine.txt)", "");

    const std::string user = R"(HKEY_CURRENT_USER\SOFTWARE\Vendor : )";
    EXPECT_THAT(
        Scan<TNVLXInvalidFilesPath>(kSectionInvalidFilesPath),
        ElementsAre(
            R"(HKEY_CURRENT_USER\SOFTWARE\a\b\c : C:\Gone\level3.txt = C:\Gone\level3.txt)",
            user + R"(C:\Gone\named.txt = C:\Gone\named.txt)",
            user + R"(C:\Gone\both.txt = C:\Gone\both.txt)",
            user + R"(C:\Gone\both.txt = C:\Gone\data.txt)",
            user + R"(C:\Lib\present.dat = C:\Gone\after-present.txt)",
            user + R"(C:\Program Files\App\tool.dat -x = %APPDIR%\gone.txt)",
            R"(HKEY_LOCAL_MACHINE\SOFTWARE\Vendor : C:\Gone\machine.txt = C:\Gone\machine.txt)"));
}

TEST(InvalidFilesPathScan, UserValuesOnceMachineValuesPerView) {
    ScanMachine m(true);
    auto& r = m.registry;
    r.str(HKEY_CURRENT_USER, R"(SOFTWARE\Vendor)", R"(C:\Gone\user.txt)", "");
    r.str(HKEY_LOCAL_MACHINE, R"(SOFTWARE\Vendor)", R"(C:\Gone\x64.txt)", "", true);
    EXPECT_THAT(
        Scan<TNVLXInvalidFilesPath>(kSectionInvalidFilesPath),
        ElementsAre(
            R"(HKEY_CURRENT_USER\SOFTWARE\Vendor : C:\Gone\user.txt = C:\Gone\user.txt)",
            R"(HKEY_LOCAL_MACHINE\SOFTWARE\Vendor : C:\Gone\x64.txt = C:\Gone\x64.txt [64])"));
}

} // namespace
} // namespace lx::common
