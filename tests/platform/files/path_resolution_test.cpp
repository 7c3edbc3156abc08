#include "platform/files/TestMachine.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

namespace lx::platform::test {
namespace {

struct ResolveCase {
    const char* path;
    std::optional<std::string> host; // below dosdevices/c:, or nothing for "not found"
};

class PathResolution : public ::testing::Test {
protected:
    void SetUp() override {
        m.file("Program Files/Nordavin/app.exe");
        m.dir("Program Files (x86)/Old");
        m.dir("ProgramData");
        m.file("Mixed/readme.TXT");
        m.file("Mixed/README.txt");
        m.file("Docs/My Documents.html");
        std::filesystem::create_symlink("Program Files", m.driveC() / "linkdir");
        std::filesystem::create_symlink("nowhere", m.driveC() / "dangling");
        m.link("d:", "../missing_drive");
    }
    TestMachine m;
};

TEST_F(PathResolution, WindowsPathsReachTheRightHostFile) {
    const ResolveCase cases[] = {
        {R"(C:\Program Files\Nordavin\app.exe)", "Program Files/Nordavin/app.exe"},
        {R"(c:\PROGRAM FILES\nordavin\APP.EXE)", "Program Files/Nordavin/app.exe"},
        {R"(C:/Program Files/Nordavin/app.exe)", "Program Files/Nordavin/app.exe"},
        {R"(C:\PROGRA~1\Nordavin\app.exe)", "Program Files/Nordavin/app.exe"},
        {R"(C:\progra~2\Old)", "Program Files (x86)/Old"},
        {R"(C:\PROGRA~3)", "ProgramData"},
        {R"(C:\PROGRA~4)", std::nullopt},
        {R"(C:\Docs\MYDOCU~1.HTM)", "Docs/My Documents.html"},
        {R"(C:\Program Files\..\Program Files\.\Nordavin\\app.exe)",
         "Program Files/Nordavin/app.exe"},
        {R"(C:\..\..\Program Files)", "Program Files"},
        {R"(C:\Program Files\Nordavin\)", "Program Files/Nordavin"},
        {R"(C:\Program Files.\Nordavin)", "Program Files/Nordavin"},
        {R"(C:\)", ""},
        {R"(C:\Program Files\Nordavin\app.exe\)", std::nullopt},
        {R"(C:\Program Files\Missing\app.exe)", std::nullopt},
        {R"(C:\Program Files\Nordavin\app.exe\more)", std::nullopt},
        {R"(D:\anything)", std::nullopt},
        {R"(Q:\)", std::nullopt},
        {R"(\\server\share\x)", std::nullopt},
        {R"(C:\linkdir\Nordavin\app.exe)", "linkdir/Nordavin/app.exe"},
        {R"(C:\dangling)", std::nullopt},
        // Two names that differ in case only: the exact one first, else the first in name order.
        {R"(C:\Mixed\readme.TXT)", "Mixed/readme.TXT"},
        {R"(C:\Mixed\README.txt)", "Mixed/README.txt"},
        {R"(C:\Mixed\ReadMe.Txt)", "Mixed/README.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto host = m.fs().toHost(c.path);
        if (!c.host) {
            EXPECT_FALSE(host.has_value()) << *host;
            EXPECT_FALSE(m.fs().exists(c.path));
        } else {
            ASSERT_TRUE(host.has_value());
            EXPECT_EQ(*host, m.hostC(*c.host));
            EXPECT_TRUE(m.fs().exists(c.path));
        }
    }
}

TEST_F(PathResolution, RelativePathsFollowTheCurrentFolder) {
    ASSERT_EQ(m.fs().setCurrentDirectory(R"(C:\Program Files)"), 0u);
    EXPECT_EQ(m.fs().toHost(R"(Nordavin\app.exe)"), m.hostC("Program Files/Nordavin/app.exe"));
    EXPECT_EQ(m.fs().toHost(R"(C:Nordavin)"), m.hostC("Program Files/Nordavin"));
    EXPECT_EQ(m.fs().toHost(R"(\ProgramData)"), m.hostC("ProgramData"));
    EXPECT_EQ(m.fs().toHost(R"(..\Mixed)"), m.hostC("Mixed"));
    EXPECT_EQ(m.fs().setCurrentDirectory(R"(C:\Program Files\Nordavin\app.exe)"),
              static_cast<DWORD>(ERROR_DIRECTORY));
    EXPECT_EQ(m.fs().setCurrentDirectory(R"(C:\Nope)"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(PathResolution, ErrorsTellAMissingFileFromAMissingFolder) {
    struct ErrorCase {
        const char* path;
        DWORD error;
    };
    const ErrorCase cases[] = {
        {R"(C:\Program Files\nothing.txt)", ERROR_FILE_NOT_FOUND},
        {R"(C:\Nope\nothing.txt)", ERROR_PATH_NOT_FOUND},
        {R"(C:\Program Files\Nordavin\app.exe\x)", ERROR_PATH_NOT_FOUND},
        {R"(Q:\x)", ERROR_PATH_NOT_FOUND},
        {R"(C:\Program Files\Nordavin\app.exe\)", ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        DWORD error = 0;
        EXPECT_FALSE(m.fs().info(c.path, error).has_value());
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(PathResolution, LongAndShortFormsOfAPath) {
    DWORD error = 0;
    EXPECT_EQ(m.fs().longPath(R"(c:\PROGRA~1\NORDAVIN\APP.EXE)", error),
              R"(C:\Program Files\Nordavin\app.exe)");
    EXPECT_EQ(m.fs().shortPath(R"(C:\Program Files\Nordavin\app.exe)", error),
              R"(C:\PROGRA~1\Nordavin\app.exe)");
    EXPECT_EQ(m.fs().shortPath(R"(C:\Docs\My Documents.html)", error), R"(C:\Docs\MYDOCU~1.HTM)");
    EXPECT_FALSE(m.fs().longPath(R"(C:\PROGRA~1\Gone~1\x)", error).has_value());
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(Redirection, Win64ProcessSeesSysWow64UnlessSwitchedOff) {
    TestMachine m(MachineArch::Win64);
    m.file("windows/system32/kernel32.dll", "64");
    m.file("windows/system32/drivers/etc/hosts");
    m.file("windows/system32/drivers/native.sys");
    m.file("windows/system32/catroot/a.cat");
    m.file("windows/system32/spool/PRINTERS/x");
    m.file("windows/SysWOW64/kernel32.dll", "32");
    m.file("windows/SysWOW64/drivers/wow.sys");

    struct Case {
        const char* path;
        bool redirection;
        std::optional<std::string> host;
    };
    const Case cases[] = {
        {R"(C:\windows\system32\kernel32.dll)", true, "windows/SysWOW64/kernel32.dll"},
        {R"(C:\WINDOWS\SYSTEM32\kernel32.dll)", true, "windows/SysWOW64/kernel32.dll"},
        {R"(C:\windows\system32\kernel32.dll)", false, "windows/system32/kernel32.dll"},
        {R"(C:\windows\system32\drivers\etc\hosts)", true, "windows/system32/drivers/etc/hosts"},
        {R"(C:\windows\system32\catroot\a.cat)", true, "windows/system32/catroot/a.cat"},
        {R"(C:\windows\system32\spool\PRINTERS\x)", true, "windows/system32/spool/PRINTERS/x"},
        {R"(C:\windows\system32\drivers\native.sys)", true, std::nullopt},
        {R"(C:\windows\system32\drivers\wow.sys)", true, "windows/SysWOW64/drivers/wow.sys"},
        {R"(C:\windows\Sysnative\drivers\native.sys)", true, "windows/system32/drivers/native.sys"},
        {R"(C:\windows\Sysnative\kernel32.dll)", false, std::nullopt},
        {R"(C:\windows\system32)", true, "windows/SysWOW64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.redirection ? " (on)" : " (off)"));
        FileSystem::setThreadRedirectionEnabled(c.redirection);
        const auto host = m.fs().toHost(c.path);
        FileSystem::setThreadRedirectionEnabled(true);
        if (c.host)
            EXPECT_EQ(host, m.hostC(*c.host));
        else
            EXPECT_FALSE(host.has_value());
    }
}

TEST(Redirection, SwitchIsPerThreadAndWin32MachinesNeverRedirect) {
    TestMachine m64(MachineArch::Win64);
    m64.file("windows/system32/only64.dll");
    FileSystem::setThreadRedirectionEnabled(false);
    bool otherThreadSees = true;
    std::thread([&] {
        otherThreadSees = m64.fs().exists(R"(C:\windows\system32\only64.dll)");
    }).join();
    EXPECT_TRUE(m64.fs().exists(R"(C:\windows\system32\only64.dll)"));
    FileSystem::setThreadRedirectionEnabled(true);
    EXPECT_FALSE(otherThreadSees);

    TestMachine m32(MachineArch::Win32);
    m32.file("windows/system32/kernel32.dll");
    EXPECT_TRUE(m32.fs().exists(R"(C:\windows\system32\kernel32.dll)"));
    EXPECT_FALSE(m32.fs().exists(R"(C:\windows\Sysnative\kernel32.dll)"));
}

TEST(HostToWindows, PicksTheDriveWithTheLongestTarget) {
    TestMachine m;
    m.link("z:", "/");
    m.dir("Program Files/Nordavin");
    EXPECT_EQ(m.fs().toWindows(m.driveC() / "Program Files" / "Nordavin"),
              R"(C:\Program Files\Nordavin)");
    EXPECT_EQ(m.fs().toWindows(m.driveC()), R"(C:\)");
    EXPECT_EQ(m.fs().toWindows(m.root() / "dosdevices" / "c:" / "Program Files"),
              R"(C:\Program Files)");
    EXPECT_EQ(m.fs().toWindows("/etc"), R"(Z:\etc)");

    TestMachine noZ;
    EXPECT_FALSE(noZ.fs().toWindows("/etc").has_value());
}

TEST(Drives, LettersComeFromDosDevicesAndGetVolumeNumbers) {
    TestMachine m;
    m.link("z:", "/");
    m.link("e:", "../missing");
    m.link("c::", "/dev/null"); // a raw device entry, not a drive
    EXPECT_EQ(m.fs().driveLetters(), (std::vector<char>{'C', 'Z'}));
    EXPECT_EQ(m.fs().deviceName('c'), "\\Device\\HarddiskVolume1");
    EXPECT_EQ(m.fs().deviceName('Z'), "\\Device\\HarddiskVolume2");
    EXPECT_FALSE(m.fs().deviceName('E').has_value());
}

} // namespace
} // namespace lx::platform::test
