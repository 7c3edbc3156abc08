#include "EngineFixture.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::TestRegistry;

const char* const kKey = "Software\\Values";

std::string read(const std::string& name, bool raw, const std::string& key = kKey) {
    return TNVLXRegistryCommon::ReadValueText(HKEY_CURRENT_USER, key, name, false, raw);
}

TEST(ReadValueText, RegistryObjectModeTrimsQuotesAndArguments) {
    TestRegistry reg;
    const std::pair<std::string, std::string> cases[] = {
        {"\"C:\\Program Files\\a.exe\" /s", "C:\\Program Files\\a.exe"},
        {"C:\\Program Files\\a.exe /s", "C:\\Program Files\\a.exe"},
        {"C:\\Program Files\\a.EXE", "C:\\Program Files\\a.EXE"},
        {"C:\\My App\\a.exe", "C:\\My App\\a.exe"},
        // A rundll32 line keeps its library: that is what may be missing.
        {"rundll32.exe shell32.dll,Control_RunDLL", "rundll32.exe shell32.dll,Control_RunDLL"},
        {"\"C:\\w\\rundll32.exe\" \"C:\\x.dll\",E", "C:\\w\\rundll32.exe\" \"C:\\x.dll\",E"},
        {"C:\\a.exe.config x", "C:\\a.exe.config"},
        // A quote left after the first one ends the text; ".EXE" then plays no part.
        {"C:\\a.EXE -x \"y\"", "C:\\a.EXE -x "},
        {"\"\"", ""},
        {"C:\\a.dll,1", "C:\\a.dll,1"},
        {"%SystemRoot%\\x.exe /y", "%SystemRoot%\\x.exe"},
        {"", ""},
    };
    int i = 0;
    for (const auto& [data, expected] : cases) {
        const std::string name = "v" + std::to_string(i++);
        reg.str(HKEY_CURRENT_USER, kKey, name, data);
        EXPECT_EQ(read(name, false), expected) << "[" << data << "]";
    }
}

TEST(ReadValueText, RegistryObjectModeReadsStringTypesOnly) {
    TestRegistry reg;
    reg.str(HKEY_CURRENT_USER, kKey, "", "C:\\default.exe");
    reg.str(HKEY_CURRENT_USER, kKey, "exp", "%TEMP%\\a.txt", false, REG_EXPAND_SZ);
    reg.dword(HKEY_CURRENT_USER, kKey, "num", 5);
    reg.value(HKEY_CURRENT_USER, kKey, "multi", REG_MULTI_SZ, std::string("C:\\a\0C:\\b\0\0", 11));
    reg.value(HKEY_CURRENT_USER, kKey, "bin", REG_BINARY, "C:\\a");
    reg.value(HKEY_CURRENT_USER, kKey, "zero", REG_SZ, std::string("C:\\a\0tail\0", 10));
    EXPECT_EQ(read("", false), "C:\\default.exe");
    EXPECT_EQ(read("exp", false), "%TEMP%\\a.txt"); // never expanded here
    EXPECT_EQ(read("num", false), "");
    EXPECT_EQ(read("multi", false), "");
    EXPECT_EQ(read("bin", false), "");
    EXPECT_EQ(read("zero", false), "C:\\a");
    EXPECT_EQ(read("missing", false), "");
    EXPECT_EQ(read("exp", false, "Software\\Missing"), "");
}

TEST(ReadValueText, RawModeGivesNumbersInDecimalAndBytesUpToZero) {
    TestRegistry reg;
    reg.dword(HKEY_CURRENT_USER, kKey, "d", 42);
    reg.dword(HKEY_CURRENT_USER, kKey, "max", 0xFFFFFFFFu);
    std::string q(8, '\0');
    const ULONGLONG big = 0x0123456789ABCDEFull;
    std::memcpy(q.data(), &big, 8);
    reg.value(HKEY_CURRENT_USER, kKey, "q", REG_QWORD, q);
    reg.value(HKEY_CURRENT_USER, kKey, "bin", REG_BINARY, std::string("ab\0cd", 5));
    reg.str(HKEY_CURRENT_USER, kKey, "cmd", "\"C:\\a.exe\" /s");
    reg.str(HKEY_CURRENT_USER, kKey, "fits", std::string(1000, 'x'));
    reg.str(HKEY_CURRENT_USER, kKey, "long", std::string(1001, 'x'));
    reg.value(HKEY_CURRENT_USER, kKey, "empty", REG_BINARY, "");
    EXPECT_EQ(read("d", true), "42");
    EXPECT_EQ(read("max", true), "4294967295");
    EXPECT_EQ(read("q", true), "81985529216486895");
    EXPECT_EQ(read("bin", true), "ab");
    EXPECT_EQ(read("cmd", true), "\"C:\\a.exe\" /s");
    EXPECT_EQ(read("fits", true), std::string(1000, 'x'));
    EXPECT_EQ(read("long", true), ""); // data larger than the buffer
    EXPECT_EQ(read("empty", true), "");
    EXPECT_EQ(read("missing", true), "");
}

TEST(ReadValueText, KeyGrantingLessThanFullAccessReadsOnlyRaw) {
    for (const bool win64 : {false, true}) {
        TestRegistry reg(win64);
        reg.str(HKEY_CURRENT_USER, kKey, "p", "C:\\a.exe");
        reg.restrictCurrentUser(kKey, KEY_READ);
        for (const bool wow64 : {false, true}) {
            if (wow64 && !win64)
                continue;
            EXPECT_EQ(
                TNVLXRegistryCommon::ReadValueText(HKEY_CURRENT_USER, kKey, "p", wow64, false), "");
            EXPECT_EQ(TNVLXRegistryCommon::ReadValueText(HKEY_CURRENT_USER, kKey, "p", wow64, true),
                      "C:\\a.exe");
        }
    }
}

} // namespace
} // namespace lx::common
