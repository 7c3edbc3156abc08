// "reg export" and "reg import": the registry editor's UTF-16 version 5 file.

#include "BackupTestMachine.h"
#include "backup/RegEditFile.h"

#include <gtest/gtest.h>

namespace lx::backup::test {
namespace {

using V = BackupTestMachine::Value;
using Values = std::vector<std::pair<std::string, V>>;

std::string dword(DWORD v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

std::string utf8Of(const std::string& file) {
    EXPECT_TRUE(file.starts_with("\xFF\xFE"));
    return text::utf16ToUtf8(text::bytesToUtf16(std::string_view(file).substr(2)));
}

std::string counting(int n, int from = 0) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += static_cast<char>(from + i);
    return out;
}

TEST(RegEditFile, ExportsAsTheRegistryEditorWritesIt) {
    BackupTestMachine m;
    m.setString(HKEY_CURRENT_USER, "Software\\Exp", "", "x");
    m.setString(HKEY_CURRENT_USER, "Software\\Exp", "na\"me\\", "va\"l\\");
    m.set(HKEY_CURRENT_USER, "Software\\Exp", "dw", REG_DWORD, dword(0x1a));
    m.set(HKEY_CURRENT_USER, "Software\\Exp", "exp", REG_EXPAND_SZ, BackupTestMachine::wide("%A%"));
    m.set(HKEY_CURRENT_USER, "Software\\Exp", "q", REG_QWORD, counting(8, 0xF8));
    m.set(HKEY_CURRENT_USER, "Software\\Exp", "empty", REG_SZ, "");
    m.set(HKEY_CURRENT_USER, "Software\\Exp", "bin", REG_BINARY, counting(60));
    m.set(HKEY_CURRENT_USER, "Software\\Exp\\Sub", "v", REG_DWORD, dword(1));
    m.create(HKEY_CURRENT_USER, "Software\\Exp\\Sub\\Empty");

    std::string file;
    ASSERT_EQ(RegEditExport(HKEY_CURRENT_USER, "Software\\Exp", false, file), ERROR_SUCCESS);
    EXPECT_EQ(
        utf8Of(file),
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Exp]\r\n"
        "@=\"x\"\r\n"
        "\"na\\\"me\\\\\"=\"va\\\"l\\\\\"\r\n"
        "\"dw\"=dword:0000001a\r\n"
        "\"exp\"=hex(2):25,00,41,00,25,00,00,00\r\n"
        "\"q\"=hex(b):f8,f9,fa,fb,fc,fd,fe,ff\r\n"
        "\"empty\"=\"\"\r\n"
        "\"bin\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
        "  17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27,28,29,2a,2b,2c,2d,2e,2f,\\\r\n"
        "  30,31,32,33,34,35,36,37,38,39,3a,3b\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Exp\\Sub]\r\n"
        "\"v\"=dword:00000001\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Exp\\Sub\\Empty]\r\n"
        "\r\n");
}

TEST(RegEditFile, ExportAndImportLoseNothing) {
    BackupTestMachine m(/*win64=*/true);
    const std::string key = "Software\\Ω 日本";
    m.setString(HKEY_LOCAL_MACHINE, key, "€ name", "line one\r\nline \"two\" ✓", true);
    // Data a quoted string could not give back: no terminator, odd length, a zero inside.
    m.set(HKEY_LOCAL_MACHINE, key, "raw", REG_SZ, std::string("a\0b\0c\0", 6), true);
    m.set(HKEY_LOCAL_MACHINE, key, "odd", REG_SZ, std::string("a\0b\0\0", 5), true);
    m.set(HKEY_LOCAL_MACHINE, key, "inner", REG_SZ, std::string("a\0\0\0b\0\0\0", 8), true);
    m.set(HKEY_LOCAL_MACHINE, key, "short", REG_DWORD, "\x01\x02", true);
    m.set(HKEY_LOCAL_MACHINE, key, "multi", REG_MULTI_SZ,
          BackupTestMachine::wide("к") + BackupTestMachine::wide("Ω") + std::string(2, '\0'), true);
    m.set(HKEY_LOCAL_MACHINE, key + "\\Sub", "", REG_BINARY, counting(100), true);
    const auto before = m.values(HKEY_LOCAL_MACHINE, key, true);
    const auto beforeSub = m.values(HKEY_LOCAL_MACHINE, key + "\\Sub", true);

    std::string file;
    ASSERT_EQ(RegEditExport(HKEY_LOCAL_MACHINE, key, true, file), ERROR_SUCCESS);
    m.deleteTree(HKEY_LOCAL_MACHINE, key, true);
    // The file names no view: "/reg:64" puts it back into the 64-bit view.
    ASSERT_EQ(RegEditImport(file, /*view64=*/true), ERROR_SUCCESS);
    EXPECT_FALSE(m.keyExists(HKEY_LOCAL_MACHINE, key, false));
    EXPECT_EQ(m.values(HKEY_LOCAL_MACHINE, key, true), before);
    EXPECT_EQ(m.values(HKEY_LOCAL_MACHINE, key + "\\Sub", true), beforeSub);
}

TEST(RegEditFile, ImportTakesOnlyRegistryScripts) {
    BackupTestMachine m;
    EXPECT_EQ(RegEditImport("Lumivex Backup File\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n"),
              ERROR_BAD_FORMAT);
    EXPECT_EQ(RegEditImport("\r\n[HKEY_CURRENT_USER\\A]\r\n"), ERROR_BAD_FORMAT);
    EXPECT_FALSE(m.keyExists(HKEY_CURRENT_USER, "A"));
    EXPECT_EQ(RegEditImport("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"1\"\r\n"),
              ERROR_SUCCESS);
    EXPECT_EQ(m.values(HKEY_CURRENT_USER, "A"), (Values{{"v", {REG_SZ, m.wide("1")}}}));

    std::string file;
    EXPECT_EQ(RegEditExport(HKEY_CURRENT_USER, "Missing", false, file), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(file.empty());
}

TEST(RegEditFile, FilesOnTheHostGoThereAndBack) {
    BackupTestMachine m;
    m.setString(HKEY_CURRENT_USER, "Software\\H", "v", "host ✓");
    const auto file = std::filesystem::temp_directory_path() /
                      ("lx-regedit-" + std::to_string(getpid()) + ".reg");
    ASSERT_EQ(RegEditExportFile(HKEY_CURRENT_USER, "Software\\H", false, file), ERROR_SUCCESS);
    m.deleteTree(HKEY_CURRENT_USER, "Software\\H");
    EXPECT_EQ(RegEditImportFile(file), ERROR_SUCCESS);
    std::filesystem::remove(file);
    EXPECT_EQ(m.values(HKEY_CURRENT_USER, "Software\\H"),
              (Values{{"v", {REG_SZ, m.wide("host ✓")}}}));
    EXPECT_EQ(RegEditImportFile(file), ERROR_FILE_NOT_FOUND);
}

} // namespace
} // namespace lx::backup::test
