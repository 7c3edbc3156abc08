#include "platform/system/TestSystem.h"
#include "platform/win32/KernelApi.h"
#include "platform/win32/SystemApi.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace lx::platform::test {
namespace {

const char* kUserShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

TEST(SpecialFolders, RegistryFirstThenWindowsDefaults) {
    TestSystem sys(MachineArch::Win64, "userName=dave\n");
    sys.setString(HKEY_CURRENT_USER, kUserShellFolders, "Startup", "%USERPROFILE%\\My Startup",
                  REG_EXPAND_SZ);
    sys.setString(HKEY_CURRENT_USER, kShellFolders, "Startup", "C:\\ignored");
    sys.setString(HKEY_CURRENT_USER, kShellFolders, "Personal", "D:\\Docs");
    sys.setString(HKEY_LOCAL_MACHINE, kUserShellFolders, "Common Startup",
                  "%ProgramData%\\Start\\All", REG_EXPAND_SZ);
    struct Case {
        int csidl;
        std::optional<std::string> path;
    };
    const Case cases[] = {
        {CSIDL_STARTUP, "C:\\users\\dave\\My Startup"},
        {CSIDL_PERSONAL, "D:\\Docs"},
        {CSIDL_COMMON_STARTUP, "C:\\ProgramData\\Start\\All"},
        {CSIDL_FONTS, "C:\\windows\\Fonts"},
        {CSIDL_APPDATA, "C:\\users\\dave\\AppData\\Roaming"},
        {CSIDL_LOCAL_APPDATA, "C:\\users\\dave\\AppData\\Local"},
        {CSIDL_COMMON_APPDATA, "C:\\ProgramData"},
        {CSIDL_COMMON_PROGRAMS, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
        {CSIDL_WINDOWS, "C:\\windows"},
        {CSIDL_SYSTEM, "C:\\windows\\system32"},
        {CSIDL_SYSTEMX86, "C:\\windows\\SysWOW64"},
        {CSIDL_PROGRAM_FILES, "C:\\Program Files (x86)"},
        {CSIDL_PROGRAM_FILESX86, "C:\\Program Files (x86)"},
        {CSIDL_PROFILE, "C:\\users\\dave"},
        {CSIDL_STARTUP | CSIDL_FLAG_CREATE, "C:\\users\\dave\\My Startup"},
        {0x7F, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.csidl);
        EXPECT_EQ(sys.services().specialFolder(c.csidl), c.path);
    }
}

TEST(SpecialFolders, ShellCallsNeedTheFolderOrMakeIt) {
    TestSystem sys(MachineArch::Win32, "userName=erin\n");
    char path[MAX_PATH] = {};
    EXPECT_FALSE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_FONTS, FALSE));
    EXPECT_EQ(SHGetFolderPathA(nullptr, CSIDL_FONTS, nullptr, 0, path), S_FALSE);
    EXPECT_STREQ(path, "C:\\windows\\Fonts");
    LPITEMIDLIST pidl = nullptr;
    EXPECT_NE(SHGetSpecialFolderLocation(nullptr, CSIDL_FONTS, &pidl), S_OK);
    EXPECT_EQ(pidl, nullptr);

    std::filesystem::create_directories(sys.driveC() / "windows" / "Fonts");
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_FONTS, &pidl), S_OK);
    ASSERT_TRUE(SHGetPathFromIDListA(pidl, path));
    EXPECT_STREQ(path, "C:\\windows\\Fonts");
    CoTaskMemFree(pidl);

    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_COMMON_STARTUP, TRUE));
    EXPECT_STREQ(path, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp");
    EXPECT_TRUE(std::filesystem::is_directory(sys.driveC() / "ProgramData" / "Microsoft" /
                                              "Windows" / "Start Menu" / "Programs" / "StartUp"));
}

TEST(SystemFolders, ApplicationFolderAndModulePath) {
    struct Case {
        MachineArch arch;
        const char* module;
        const char* system;
        const char* wow64;
    };
    const Case cases[] = {
        {MachineArch::Win32, "C:\\Program Files\\Nordavin\\Lumivex\\Lumivex.exe",
         "C:\\windows\\system32", nullptr},
        {MachineArch::Win64, "C:\\Program Files (x86)\\Nordavin\\Lumivex\\Lumivex.exe",
         "C:\\windows\\system32", "C:\\windows\\SysWOW64"},
    };
    for (const auto& c : cases) {
        TestSystem sys(c.arch, "userName=fay\n");
        char buffer[MAX_PATH] = {};
        EXPECT_EQ(GetModuleFileNameA(nullptr, buffer, MAX_PATH), std::strlen(c.module));
        EXPECT_STREQ(buffer, c.module);
        EXPECT_EQ(GetSystemDirectoryA(buffer, MAX_PATH), std::strlen(c.system));
        EXPECT_STREQ(buffer, c.system);
        if (c.wow64) {
            EXPECT_GT(GetSystemWow64DirectoryA(buffer, MAX_PATH), 0u);
            EXPECT_STREQ(buffer, c.wow64);
        } else {
            EXPECT_EQ(GetSystemWow64DirectoryA(buffer, MAX_PATH), 0u);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED));
        }
        // A short buffer: truncated, and the buffer's size returned.
        char small[10];
        EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(std::string(small), std::string(c.module).substr(0, 9));
    }
}

TEST(SystemFolders, WindowsAndTempPathsFollowTheBufferRules) {
    TestSystem sys(MachineArch::Win32, "userName=gil\n");
    char buffer[MAX_PATH];
    EXPECT_EQ(GetWindowsDirectoryA(buffer, MAX_PATH), 10u);
    EXPECT_STREQ(buffer, "C:\\windows");
    EXPECT_EQ(GetWindowsDirectoryA(buffer, 10), 11u); // needs the zero too
    EXPECT_EQ(GetTempPathA(MAX_PATH, buffer),
              std::strlen("C:\\users\\gil\\AppData\\Local\\Temp\\"));
    EXPECT_STREQ(buffer, "C:\\users\\gil\\AppData\\Local\\Temp\\");
    DWORD size = sizeof buffer;
    ASSERT_TRUE(GetUserNameA(buffer, &size));
    EXPECT_STREQ(buffer, "gil");
    EXPECT_EQ(size, 4u);
}

TEST(Administrator, FactsAndWritableHives) {
    {
        TestSystem sys;
        EXPECT_TRUE(IsUserAnAdmin());
    }
    {
        TestSystem sys(MachineArch::Win32, "# a standard user\nadministrator = 0\n");
        EXPECT_FALSE(IsUserAnAdmin());
    }
    {
        TestSystem sys;
        chmod((sys.root() / "user.reg").c_str(), 0444);
        EXPECT_FALSE(IsUserAnAdmin());
    }
}

TEST(MachineFacts, FileFormat) {
    const auto facts = MachineFacts::parse("# comment\r\n; another\r\nAdministrator=0\r\n  "
                                           "computerName =  HOST-1 \nsystemRestore=yes\n"
                                           "broken line\nextra=1=2\n");
    EXPECT_FALSE(facts.administrator());
    EXPECT_TRUE(facts.systemRestore());
    EXPECT_EQ(facts.computerName(), "HOST-1");
    EXPECT_EQ(facts.userName(), std::nullopt);
    EXPECT_EQ(facts.value("EXTRA"), "1=2");
    EXPECT_TRUE(MachineFacts::parse("").administrator());
    EXPECT_TRUE(MachineFacts::parse("administrator=maybe").administrator());
}

TEST(Clock, TickCountIsTheHostsUptime) {
    std::ifstream in("/proc/uptime");
    double uptime = 0;
    in >> uptime;
    const double ticks = GetTickCount64() / 1000.0;
    EXPECT_NEAR(ticks, uptime, 2.0);
    EXPECT_NEAR(static_cast<double>(GetTickCount()),
                static_cast<double>(static_cast<DWORD>(GetTickCount64())), 50.0);
}

} // namespace
} // namespace lx::platform::test
