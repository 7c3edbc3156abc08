#include "platform/system/TestSystem.h"
#include "platform/text/Encoding.h"
#include "platform/win32/KernelApi.h"
#include "platform/win32/SystemApi.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace lx::platform::test {
namespace {

const char* kSessionEnv = "System\\CurrentControlSet\\Control\\Session Manager\\Environment";

TEST(Expansion, WindowsRules) {
    Environment env;
    env.set("windir", "C:\\windows");
    env.set("Path", "C:\\bin");
    env.set("Loop", "%Loop%");
    struct Case {
        const char* text;
        const char* expanded;
    };
    const Case cases[] = {
        {"%windir%\\system32", "C:\\windows\\system32"},
        {"%WINDIR%\\x", "C:\\windows\\x"},
        {"%nope%\\x", "%nope%\\x"},
        {"%NOPE%PATH%", "%NOPEC:\\bin"},
        {"100% sure", "100% sure"},
        {"%%", "%%"},
        {"a%%windir%", "a%C:\\windows"},
        {"%windir%%Path%", "C:\\windowsC:\\bin"},
        {"%Loop%", "%Loop%"}, // a value is not expanded again
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(env.expand(c.text), c.expanded) << c.text;
}

TEST(MachineEnvironment, DefaultsFollowTheMachinesArchitecture) {
    struct Case {
        MachineArch arch;
        const char* name;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {MachineArch::Win32, "ProgramFiles", "C:\\Program Files"},
        {MachineArch::Win32, "CommonProgramFiles", "C:\\Program Files\\Common Files"},
        {MachineArch::Win32, "ProgramW6432", std::nullopt},
        {MachineArch::Win64, "ProgramFiles", "C:\\Program Files (x86)"},
        {MachineArch::Win64, "ProgramFiles(x86)", "C:\\Program Files (x86)"},
        {MachineArch::Win64, "ProgramW6432", "C:\\Program Files"},
        {MachineArch::Win64, "CommonProgramFiles", "C:\\Program Files (x86)\\Common Files"},
        {MachineArch::Win64, "CommonProgramW6432", "C:\\Program Files\\Common Files"},
        {MachineArch::Win64, "SystemRoot", "C:\\windows"},
        {MachineArch::Win64, "windir", "C:\\windows"},
        {MachineArch::Win64, "SystemDrive", "C:"},
        {MachineArch::Win64, "ProgramData", "C:\\ProgramData"},
        {MachineArch::Win64, "ALLUSERSPROFILE", "C:\\ProgramData"},
        {MachineArch::Win64, "USERPROFILE", "C:\\users\\alice"},
        {MachineArch::Win64, "APPDATA", "C:\\users\\alice\\AppData\\Roaming"},
        {MachineArch::Win64, "LOCALAPPDATA", "C:\\users\\alice\\AppData\\Local"},
        {MachineArch::Win64, "TEMP", "C:\\users\\alice\\AppData\\Local\\Temp"},
        {MachineArch::Win64, "TMP", "C:\\users\\alice\\AppData\\Local\\Temp"},
        {MachineArch::Win64, "USERNAME", "alice"},
        {MachineArch::Win64, "COMPUTERNAME", "BOX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.arch == MachineArch::Win64 ? " win64" : " win32"));
        TestSystem sys(c.arch, "userName=alice\ncomputerName=BOX\n");
        EXPECT_EQ(sys.services().variable(c.name), c.value);
    }
}

TEST(MachineEnvironment, RegistryValuesOverrideAndReferToEachOther) {
    TestSystem sys(MachineArch::Win64, "userName=bob\n");
    sys.setString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion",
                  "SystemRoot", "C:\\WINNT", REG_SZ, true);
    sys.setString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion",
                  "ProgramFilesDir", "D:\\Programs", REG_SZ, true);
    sys.setString(HKEY_LOCAL_MACHINE, kSessionEnv, "TEMP", "%SystemRoot%\\TEMP", REG_EXPAND_SZ);
    sys.setString(HKEY_LOCAL_MACHINE, kSessionEnv, "ToolsDir", "%DataRoot%\\tools", REG_EXPAND_SZ);
    sys.setString(HKEY_LOCAL_MACHINE, kSessionEnv, "Path", "%SystemRoot%\\system32", REG_EXPAND_SZ);
    sys.setString(HKEY_CURRENT_USER, "Environment", "TEMP", "%USERPROFILE%\\Temp", REG_EXPAND_SZ);
    sys.setString(HKEY_CURRENT_USER, "Environment", "DataRoot", "E:\\data");
    sys.setString(HKEY_CURRENT_USER, "Environment", "Path", "%USERPROFILE%\\bin", REG_EXPAND_SZ);
    auto& s = sys.services();
    EXPECT_EQ(s.variable("windir"), "C:\\WINNT");
    EXPECT_EQ(s.windowsDirectory(), "C:\\WINNT");
    EXPECT_EQ(s.variable("ProgramW6432"), "D:\\Programs");
    EXPECT_EQ(s.variable("TEMP"), "C:\\users\\bob\\Temp"); // the user's wins
    EXPECT_EQ(s.variable("ToolsDir"), "E:\\data\\tools");  // defined later, still resolved
    EXPECT_EQ(s.variable("Path"), "C:\\WINNT\\system32;C:\\users\\bob\\bin");
    EXPECT_EQ(s.expand("%TEMP%\\x;%UNKNOWN%"), "C:\\users\\bob\\Temp\\x;%UNKNOWN%");
    // The redirection rules follow the machine's Windows folder.
    EXPECT_EQ(sys.files().windowsDirectory(), "C:\\WINNT");
}

TEST(MachineEnvironment, ExpandEnvironmentStringsBufferRules) {
    TestSystem sys(MachineArch::Win32, "userName=carol\n");
    char buffer[64] = {};
    const std::string expected = "C:\\users\\carol\\AppData\\Roaming\\x";
    EXPECT_EQ(ExpandEnvironmentStringsA("%APPDATA%\\x", buffer, sizeof buffer),
              expected.size() + 1);
    EXPECT_EQ(std::string(buffer), expected);

    char small[8];
    std::memset(small, 'z', sizeof small);
    EXPECT_EQ(ExpandEnvironmentStringsA("%APPDATA%\\x", small, sizeof small), expected.size() + 1);
    EXPECT_EQ(std::string(small), expected.substr(0, 7)); // cut, and still zero-terminated

    EXPECT_EQ(GetEnvironmentVariableA("USERNAME", buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "carol");
    EXPECT_EQ(GetEnvironmentVariableA("USERNAME", buffer, 5), 6u);
    EXPECT_EQ(GetEnvironmentVariableA("NO_SUCH_VAR", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST(MachineEnvironment, AnsiCallsUseWindows1252) {
    text::ScopedAnsiCodePage cp(text::kCodePage1252);
    TestSystem sys;
    sys.setString(HKEY_CURRENT_USER, "Environment", "Caf\xC3\xA9", "na\xC3\xAFve \xE2\x82\xAC");
    char buffer[64] = {};
    ASSERT_GT(ExpandEnvironmentStringsA("%Caf\xE9%", buffer, sizeof buffer), 0u);
    EXPECT_STREQ(buffer, "na\xEFve \x80");
}

} // namespace
} // namespace lx::platform::test
