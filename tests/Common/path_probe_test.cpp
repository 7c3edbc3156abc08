#include "Common/PathProbe.h"
#include "EngineFixture.h"
#include "TestDrives.h"
#include "platform/system/SystemServices.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

using platform::MachineArch;
using test::TestDrives;
using test::TestRegistry;

class PathProbe : public ::testing::Test {
protected:
    void SetUp() override {
        drives.file("Program Files/My Application/app.exe");
        drives.file("Program Files/My Application/Read Me First.txt");
        drives.dir("Program Files/Common Files");
        drives.file("windows/system32/kernel32.dll");
        auto services = platform::SystemServices::current();
        ASSERT_NE(services, nullptr);
        services->setVariable("APPDIR", "C:\\Program Files\\My Application");
        services->setVariable("LONGDIR", "C:\\" + std::string(300, 'd'));
    }
    TestRegistry registry;
    TestDrives drives;
};

TEST_F(PathProbe, ExpandEnvTextExpandsKnownNamesOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"%APPDIR%\\app.exe", "C:\\Program Files\\My Application\\app.exe"},
        {"%appdir%", "C:\\Program Files\\My Application"},
        {"%NOPE%\\x", "%NOPE%\\x"},
        {"100%", "100%"},
        // Longer than the 260-character buffer: taken whole, not cut.
        {"%LONGDIR%\\x", "C:\\" + std::string(300, 'd') + "\\x"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ExpandEnvText(in), out) << in;
}

TEST_F(PathProbe, ExpandLongPathGivesStoredNamesAndKeepsMissingOnes) {
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\PROGRA~1\\MYAPPL~1\\app.exe", "C:\\Program Files\\My Application\\app.exe"},
        {"c:\\progra~1\\myappl~1\\README~1.TXT",
         "c:\\Program Files\\My Application\\Read Me First.txt"},
        {"C:\\PROGRA~1\\COMMON~1", "C:\\Program Files\\Common Files"},
        // A missing component and all after it stay as written: the text still names what is
        // missing, not the folder above it.
        {"C:\\PROGRA~1\\MYAPPL~1\\gone.exe", "C:\\Program Files\\My Application\\gone.exe"},
        {"C:\\PROGRA~1\\GONE~1\\app.exe", "C:\\Program Files\\GONE~1\\app.exe"},
        {"C:\\GONE~1\\SUB~1\\x.exe", "C:\\GONE~1\\SUB~1\\x.exe"},
        {"C:\\PROGRA~1\\MYAPPL~1\\app.exe /s", "C:\\Program Files\\My Application\\app.exe /s"},
        // ".." is kept for the file layer; the names after it are still made long.
        {"C:\\PROGRA~1\\MYAPPL~1\\..\\MYAPPL~1\\app.exe",
         "C:\\Program Files\\My Application\\..\\My Application\\app.exe"},
        {"C:\\PROGRA~1\\.\\MYAPPL~1", "C:\\Program Files\\.\\My Application"},
        {"C:\\PROGRA~1\\*~1", "C:\\Program Files\\*~1"},
        {"NOSLASH~1", "NOSLASH~1"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ExpandLongPath(in), out) << in;
}

TEST_F(PathProbe, ExpandLongPathOfAHugeTextKeepsItWhole) {
    // No search past MAX_PATH, and none after a missing name: linear in the text's length.
    std::string segments;
    for (int i = 0; i < 40000; ++i)
        segments += "x~\\";
    EXPECT_EQ(ExpandLongPath(segments), segments);
    const std::string deep = "C:\\PROGRA~1\\" + std::string(300, 'a') + "\\MYAPPL~1";
    EXPECT_EQ(ExpandLongPath(deep), "C:\\Program Files\\" + std::string(300, 'a') + "\\MYAPPL~1");
}

TEST_F(PathProbe, StandardPreparationExpandsThenCuts) {
    const std::pair<std::string, std::string> cases[] = {
        {"%APPDIR%\\app.exe /background", "C:\\Program Files\\My Application\\app.exe"},
        {"C:\\PROGRA~1\\MYAPPL~1\\app.exe -x", "C:\\Program Files\\My Application\\app.exe -x"},
        {"C:\\a.exe^1", "C:\\a.exe"},
        {"\"C:\\a.exe\"", "\"C:\\a.exe\""}, // a leading quote survives the quote cut
        {"%APPDIR%/app.exe", "C:\\Program Files\\My Application/app.exe"},
        {"rundll32.exe \"%APPDIR%\\x.dll\",Run", "C:\\Program Files\\My Application\\x.dll"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(StandardPreparation(in), out) << in;
}

TEST_F(PathProbe, IsPathMissingAfterCleaning) {
    const std::pair<std::string, bool> cases[] = {
        {"C:\\Program Files\\My Application\\app.exe", false},
        {"c:\\PROGRAM FILES\\my application\\APP.EXE", false},
        {"C:\\PROGRA~1\\MYAPPL~1\\app.exe", false},
        {"C:\\Program Files\\Common Files", false}, // a folder counts
        {"C:\\Program Files\\Common Files\\", false},
        {"\"C:\\Program Files\\My Application\\app.exe\"", false},
        {"x;C:\\Program Files\\My Application\\app.exe;", false},
        {"C:\\Program Files\\My Application\\app.exe /s", false},
        {"C:\\Program Files\\My Application\\app.exe[2]", false},
        {"C:\\Program Files\\My Application\\gone.exe", true},
        {"C:\\Gone\\", true},
        {"", true},
        {"\"", true},
        // Never reported, whatever the disk holds.
        {"C:\\Gone\\x.dll,1", false},
        {"@C:\\Gone\\x.dll", false},
        {"C:\\Gone\\?.txt", false},
        {"C:\\Gone\\MRUList", false},
        {"C:\\Gone\\mrulist", true},
    };
    for (const auto& [text, missing] : cases)
        EXPECT_EQ(IsPathMissing(text), missing) << "[" << text << "]";
}

TEST_F(PathProbe, FileExistsIsForFilesOnly) {
    EXPECT_TRUE(FileExists("C:\\Program Files\\My Application\\app.exe"));
    EXPECT_FALSE(FileExists("C:\\Program Files\\My Application"));
    EXPECT_FALSE(FileExists("C:\\Program Files\\My Application\\gone.exe"));
    EXPECT_FALSE(FileExists(""));
}

TEST(PathProbeWow64, RealSystemFolderCountsOnlyUnderWow64) {
    for (const auto arch : {MachineArch::Win32, MachineArch::Win64}) {
        TestRegistry registry(arch == MachineArch::Win64);
        TestDrives drives(arch);
        drives.file("windows/system32/only64.dll");
        drives.file("windows/SysWOW64/only32.dll");
        const bool win64 = arch == MachineArch::Win64;
        const std::string real = "C:\\windows\\system32\\only64.dll";
        // A 32-bit process on win64 sees SysWOW64 under the name system32.
        EXPECT_EQ(ExistsWithoutRedirection(real), win64);
        EXPECT_FALSE(IsPathMissing(real)) << (win64 ? "win64" : "win32");
        EXPECT_EQ(IsPathMissing("C:\\windows\\system32\\only32.dll"), !win64);
        EXPECT_TRUE(IsPathMissing("C:\\windows\\system32\\neither.dll"));
        EXPECT_FALSE(ExistsWithoutRedirection("C:\\windows\\system32\\neither.dll"));
        // Redirection is back on for this thread afterwards.
        EXPECT_TRUE(platform::FileSystem::threadRedirectionEnabled());
    }
}

} // namespace
} // namespace lx::common
