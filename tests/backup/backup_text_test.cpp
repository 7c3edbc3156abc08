// The registry backup text: what the writer produces, and that the reader gives it back.

#include "BackupTestMachine.h"
#include "backup/RegistryBackupText.h"
#include "backup/RegistryImport.h"

#include <gtest/gtest.h>

namespace lx::backup::test {
namespace {

std::string bytesOf(std::initializer_list<int> list) {
    std::string out;
    for (int b : list)
        out += static_cast<char>(b);
    return out;
}

std::string counting(int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += static_cast<char>(i);
    return out;
}

std::string dword(DWORD v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// A key with one value of every kind the format knows, in this order.
void fillEveryType(BackupTestMachine& m, const std::string& key) {
    m.setString(HKEY_CURRENT_USER, key, "", "dflt");
    m.setString(HKEY_CURRENT_USER, key, "say \"hi\"\\x", "C:\\dir \"q\"");
    m.set(HKEY_CURRENT_USER, key, "empty", REG_SZ, "");
    m.set(HKEY_CURRENT_USER, key, "path", REG_EXPAND_SZ, BackupTestMachine::wide("%A%"));
    m.set(HKEY_CURRENT_USER, key, "n", REG_DWORD, dword(0x1A2B));
    m.set(HKEY_CURRENT_USER, key, "q", REG_QWORD, bytesOf({1, 2, 3, 4, 5, 6, 7, 8}));
    m.set(HKEY_CURRENT_USER, key, "none", REG_NONE, "");
    m.set(HKEY_CURRENT_USER, key, "multi", REG_MULTI_SZ,
          text::utf16ToBytes(u"a") + std::string(2, '\0') + text::utf16ToBytes(u"b") +
              std::string(4, '\0'));
    m.set(HKEY_CURRENT_USER, key, "bin", REG_BINARY, counting(40));
    m.set(HKEY_CURRENT_USER, key + "\\tcpip", "odd", REG_DWORD, bytesOf({1, 2, 3}));
}

const char* const kEveryTypeText =
    "Lumivex Backup File\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Test]\r\n"
    "@=\"dflt\"\r\n"
    "\"say \\\"hi\\\"\\\\x\"=\"C:\\\\dir \\\"q\\\"\"\r\n"
    "\"empty\"=hex(1):\r\n"
    "\"path\"=hex(2):25,00,41,00,25,00,00,00\r\n"
    "\"n\"=dword:00001A2B\r\n"
    "\"q\"=hex(B):01,02,03,04,05,06,07,08\r\n"
    "\"none\"=hex(0):\r\n"
    "\"multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
    "\"bin\"=hex:00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F,10,11,12,13,14,15,16,\\\r\n"
    "  17,18,19,1A,1B,1C,1D,1E,1F,20,21,22,23,24,25,26,27\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Test\\tcpip]\r\n"
    "\"odd\"=hex(4):01,02,03\r\n";

TEST(BackupText, WritesEveryValueTypeInTheRegistryEditorsNotation) {
    BackupTestMachine m;
    fillEveryType(m, "Software\\Test");
    MemoryStream out;
    ASSERT_EQ(BeginBackupFile(&out), ERROR_SUCCESS);
    ASSERT_EQ(ExportRegistryKey(&out, false, HKEY_CURRENT_USER, "", "Software\\Test"),
              ERROR_SUCCESS);
    EndBackupFile(&out);
    EXPECT_EQ(out.Bytes(), kEveryTypeText);
}

TEST(BackupText, ReadingTheTextBackRestoresEveryValue) {
    BackupTestMachine m;
    fillEveryType(m, "Software\\Test");
    auto before = m.values(HKEY_CURRENT_USER, "Software\\Test");
    const auto beforeSub = m.values(HKEY_CURRENT_USER, "Software\\Test\\tcpip");
    MemoryStream out;
    ASSERT_EQ(ExportRegistryKey(&out, false, HKEY_CURRENT_USER, "", "Software\\Test"),
              ERROR_SUCCESS);
    EndBackupFile(&out);
    m.deleteTree(HKEY_CURRENT_USER, "Software\\Test");

    ASSERT_EQ(ImportRegistryText(out.Bytes()), ERROR_SUCCESS);
    // Byte for byte: a REG_SZ without its terminating zero keeps its bytes as hex(1).
    EXPECT_EQ(m.values(HKEY_CURRENT_USER, "Software\\Test"), before);
    EXPECT_EQ(m.values(HKEY_CURRENT_USER, "Software\\Test\\tcpip"), beforeSub);
}

TEST(BackupText, StringsWithLineBreaksAndAnsiCharactersSurvive) {
    BackupTestMachine m;
    // "€" and "‰" are the code page's bytes 0x80 and 0x89, which the writer widens to 16 bits.
    const std::string name = "line\r\nbreak [HKEY_CURRENT_USER\\x] € \"";
    m.setString(HKEY_CURRENT_USER, "Software\\T", name, "one\r\ntwo\r\n\"three\"\\");
    m.set(HKEY_CURRENT_USER, "Software\\T", "exp", REG_EXPAND_SZ,
          BackupTestMachine::wide("%X%\\€‰é"));
    m.set(HKEY_CURRENT_USER, "Software\\T", "multi", REG_MULTI_SZ,
          BackupTestMachine::wide("€") + BackupTestMachine::wide(""));
    // A key name may hold "]" itself.
    m.setString(HKEY_CURRENT_USER, "Software\\T\\x]y", "in", "bracket");
    const auto before = m.values(HKEY_CURRENT_USER, "Software\\T");
    MemoryStream out;
    ASSERT_EQ(ExportRegistryKey(&out, false, HKEY_CURRENT_USER, "", "Software\\T"), ERROR_SUCCESS);
    EndBackupFile(&out);
    m.deleteTree(HKEY_CURRENT_USER, "Software\\T");
    ASSERT_EQ(ImportRegistryText(out.Bytes()), ERROR_SUCCESS);
    EXPECT_EQ(m.values(HKEY_CURRENT_USER, "Software\\T"), before);
    EXPECT_EQ(m.values(HKEY_CURRENT_USER, "Software\\T\\x]y"),
              (std::vector<std::pair<std::string, BackupTestMachine::Value>>{
                  {"in", {REG_SZ, m.wide("bracket")}}}));
    EXPECT_FALSE(m.keyExists(HKEY_CURRENT_USER, "x"));
    EXPECT_FALSE(m.keyExists(HKEY_CURRENT_USER, "Software\\T\\x"));
}

TEST(BackupText, KeepsBothRegistryViewsApart) {
    BackupTestMachine m(/*win64=*/true);
    m.setString(HKEY_LOCAL_MACHINE, "Software\\Vendor", "where", "64", /*view64=*/true);
    m.setString(HKEY_LOCAL_MACHINE, "Software\\Vendor", "where", "32", /*view64=*/false);
    MemoryStream out;
    ASSERT_EQ(ExportRegistryKey(&out, false, HKEY_LOCAL_MACHINE, "", "Software\\Vendor"),
              ERROR_SUCCESS);
    ASSERT_EQ(ExportRegistryKey(&out, true, HKEY_LOCAL_MACHINE, "", "Software\\Vendor"),
              ERROR_SUCCESS);
    EndBackupFile(&out);
    EXPECT_NE(out.Bytes().find("\r\n[HKEY_LOCAL_MACHINE\\Software\\Vendor]\r\n\"where\"=\"32\""),
              std::string::npos);
    EXPECT_NE(
        out.Bytes().find("\r\n[\\64bitHKEY_LOCAL_MACHINE\\Software\\Vendor]\r\n\"where\"=\"64\""),
        std::string::npos);

    m.deleteTree(HKEY_LOCAL_MACHINE, "Software\\Vendor", true);
    m.deleteTree(HKEY_LOCAL_MACHINE, "Software\\Vendor", false);
    ASSERT_EQ(ImportRegistryText(out.Bytes()), ERROR_SUCCESS);
    using V = BackupTestMachine::Value;
    EXPECT_EQ(m.values(HKEY_LOCAL_MACHINE, "Software\\Vendor", true),
              (std::vector<std::pair<std::string, V>>{{"where", {REG_SZ, m.wide("64")}}}));
    EXPECT_EQ(m.values(HKEY_LOCAL_MACHINE, "Software\\Vendor", false),
              (std::vector<std::pair<std::string, V>>{{"where", {REG_SZ, m.wide("32")}}}));
}

TEST(BackupText, LeavesProtectedKeysOut) {
    BackupTestMachine m;
    m.setString(HKEY_USERS, ".Default\\Software\\A", "v", "1");
    m.setString(HKEY_CURRENT_USER, "Software\\A", "v", "user");
    m.setString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Tracing\\X", "v", "1");
    m.setString(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Other", "v", "1");
    MemoryStream out;
    ASSERT_EQ(ExportRegistryKey(&out, false, HKEY_USERS, "", ""), ERROR_SUCCESS);
    ASSERT_EQ(ExportRegistryKey(&out, false, HKEY_LOCAL_MACHINE, "", "Software\\Microsoft"),
              ERROR_SUCCESS);
    EndBackupFile(&out);
    const std::string& t = out.Bytes();
    EXPECT_NE(t.find("[HKEY_USERS]\r\n"), std::string::npos);
    EXPECT_NE(t.find("[HKEY_USERS\\.Default\\Software\\A]"), std::string::npos);
    EXPECT_EQ(t.find("HKEY_USERS\\S-"), std::string::npos);
    EXPECT_NE(t.find("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Other]"), std::string::npos);
    EXPECT_EQ(t.find("Tracing"), std::string::npos);
}

TEST(BackupText, ReportsASubKeyItCannotOpenAndGoesOn) {
    BackupTestMachine m;
    m.setString(HKEY_CURRENT_USER, "Software\\T\\A", "v", "a");
    m.setString(HKEY_CURRENT_USER, "Software\\T\\Locked", "v", "secret");
    m.setString(HKEY_CURRENT_USER, "Software\\T\\Z", "v", "z");
    m.treeKey(m.registry().currentUserKey(), "Software\\T\\Locked")->grantedAccess = KEY_SET_VALUE;
    MemoryStream out;
    ASSERT_EQ(ExportRegistryKey(&out, false, HKEY_CURRENT_USER, "", "Software\\T"), ERROR_SUCCESS);
    EndBackupFile(&out);
    EXPECT_NE(out.Bytes().find("[HKEY_CURRENT_USER\\Software\\T\\A]"), std::string::npos);
    EXPECT_NE(out.Bytes().find("[HKEY_CURRENT_USER\\Software\\T\\Z]"), std::string::npos);
    EXPECT_EQ(out.Bytes().find("Locked"), std::string::npos);
    const auto shown = m.prompts().Transcript();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Message.Text, "HKEY_CURRENT_USER\\Software\\T\\Locked");
    EXPECT_EQ(shown[0].Message.Caption, "Failed to backup registry key (5)");
    EXPECT_EQ(shown[0].Message.Icon, common::PromptIcon::Error);
}

// A stream that refuses to grow beyond a limit.
class FullStream final : public Stream {
public:
    explicit FullStream(std::size_t limit) : limit_(limit) {}
    std::int64_t Size() const override { return inner_.Size(); }
    std::int64_t Position() const override { return inner_.Position(); }
    bool Seek(std::int64_t p) override { return inner_.Seek(p); }
    bool SetSize(std::int64_t s) override { return inner_.SetSize(s); }
    std::size_t Read(void* b, std::size_t n) override { return inner_.Read(b, n); }
    bool Write(const void* b, std::size_t n) override {
        return std::size_t(inner_.Position()) + n <= limit_ && inner_.Write(b, n);
    }
    const std::string& Bytes() const { return inner_.Bytes(); }

private:
    MemoryStream inner_;
    std::size_t limit_;
};

TEST(BackupText, AFailedExportLeavesTheStreamAsItWas) {
    BackupTestMachine m;
    m.setString(HKEY_CURRENT_USER, "Software\\Small", "v", "1");
    m.set(HKEY_CURRENT_USER, "Software\\Big", "bin", REG_BINARY, std::string(4000, 'x'));
    FullStream out(1000);
    ASSERT_EQ(ExportRegistryKey(&out, false, HKEY_CURRENT_USER, "first", "Software\\Small"),
              ERROR_SUCCESS);
    const std::string good = out.Bytes();
    EXPECT_EQ(good, "Lumivex Backup File\r\n\r\n; first\r\n[HKEY_CURRENT_USER\\Software\\Small]\r\n"
                    "\"v\"=\"1\"\r\n");

    EXPECT_EQ(ExportRegistryKey(&out, false, HKEY_CURRENT_USER, "", "Software\\Big"),
              ERROR_WRITE_FAULT);
    EXPECT_EQ(out.Bytes(), good);
    EXPECT_EQ(ExportRegistryKey(&out, false, HKEY_CURRENT_USER, "", "Software\\Missing"),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(ExportRegistryKey(&out, false, predefinedKey(0x80000010u), "", "Software"),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(out.Bytes(), good);
    EndBackupFile(&out);

    EXPECT_EQ(BeginBackupFile(nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ExportRegistryKey(nullptr, false, HKEY_CURRENT_USER, "", "Software"),
              ERROR_INVALID_PARAMETER);
}

TEST(BackupText, OnlyAStreamOutsideTheOpenBackupsIsStartedAgain) {
    BackupTestMachine m;
    m.setString(HKEY_CURRENT_USER, "Software\\A", "v", "1");
    MemoryStream out("old text");
    ASSERT_EQ(ExportRegistryKey(&out, false, HKEY_CURRENT_USER, "", "Software\\A"), ERROR_SUCCESS);
    ASSERT_EQ(ExportRegistryKey(&out, false, HKEY_CURRENT_USER, "", "Software\\A"), ERROR_SUCCESS);
    const std::string block = "\r\n[HKEY_CURRENT_USER\\Software\\A]\r\n\"v\"=\"1\"\r\n";
    EXPECT_EQ(out.Bytes(), "Lumivex Backup File\r\n" + block + block);
    EndBackupFile(&out);
    ASSERT_EQ(ExportRegistryKey(&out, false, HKEY_CURRENT_USER, "", "Software\\A"), ERROR_SUCCESS);
    EXPECT_EQ(out.Bytes(), "Lumivex Backup File\r\n" + block);
    EndBackupFile(&out);
}

TEST(BackupText, AMultiLineCommentStaysComment) {
    BackupTestMachine m;
    m.setString(HKEY_CURRENT_USER, "Software\\A", "v", "1");
    MemoryStream out;
    ASSERT_EQ(ExportRegistryKey(&out, false, HKEY_CURRENT_USER,
                                "one\r\n[HKEY_CURRENT_USER\\Injected]", "Software\\A"),
              ERROR_SUCCESS);
    EndBackupFile(&out);
    EXPECT_NE(out.Bytes().find("; one\r\n; [HKEY_CURRENT_USER\\Injected]\r\n"), std::string::npos);
    m.deleteTree(HKEY_CURRENT_USER, "Software\\A");
    ASSERT_EQ(ImportRegistryText(out.Bytes()), ERROR_SUCCESS);
    EXPECT_FALSE(m.keyExists(HKEY_CURRENT_USER, "Injected"));
    EXPECT_TRUE(m.keyExists(HKEY_CURRENT_USER, "Software\\A"));
}

} // namespace
} // namespace lx::backup::test
