// Reading registry texts into the registry: registry editor files of both versions written by
// hand, bad input, and the stored form of backup files.

#include "BackupTestMachine.h"
#include "backup/RegistryImport.h"
#include "backup/StoredForm.h"

#include <gtest/gtest.h>

namespace lx::backup::test {
namespace {

using V = BackupTestMachine::Value;
using Values = std::vector<std::pair<std::string, V>>;

// The four bytes of v in memory order, which on little-endian Windows is the REG_DWORD data
// layout: dword(42) gives 2a 00 00 00, matching "dword:0000002a" in the file below.
std::string dword(DWORD v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// The UTF-16LE file (with its byte order mark) of a text written here in UTF-8.
std::string utf16File(const std::string& utf8) {
    // FF FE is the UTF-16LE byte order mark. The text goes from UTF-8 to UTF-16 and then to bytes,
    // so characters outside any ANSI code page survive into the file.
    return "\xFF\xFE" + text::utf16ToBytes(text::utf8ToUtf16(utf8));
}

// One REGEDIT4 file exercises escaped quotes and backslashes, hex(2) text, a backslash
// continuation, a key tree deletion and value deletions. The import must succeed even though it
// holds a value line under a deleted key and a deletion of a value that never existed.
TEST(RegistryImport, ReadsARegedit4FileWithDeletionsAndContinuations) {
    // Fixes the ANSI code page for this scope, so byte 0xE9 in the file reads as "é" whatever the
    // host's code page is.
    text::ScopedAnsiCodePage cp(text::kCodePage1252); // a file from a Windows-1252 system
    BackupTestMachine m;
    // The key to delete gets a subkey, so the "[-...Gone]" line must remove a whole tree, not just
    // an empty key.
    m.setString(HKEY_CURRENT_USER, "Software\\Gone\\Deep", "v", "1");
    m.setString(HKEY_CURRENT_USER, "Software\\Keep", "old", "x");
    m.setString(HKEY_CURRENT_USER, "Software\\Keep", "stay", "y");
    // ANSI text: "\xE9" is "é" in the code page.
    const std::string file = "REGEDIT4\r\n"
                             "\r\n"
                             "[HKEY_CURRENT_USER\\Software\\R4]\r\n"
                             "\"Str\"=\"a \\\"quoted\\\" C:\\\\path\"\r\n"
                             "\"Exp\"=hex(2):25,53,59,53,25,5c,e9,00\r\n"
                             "\"Bin\"=hex:01,02,\\\r\n"
                             "  03,04\r\n"
                             "\"Dw\"=dword:0000002a\r\n"
                             "@=\"d\xE9\"\r\n"
                             "\r\n"
                             "[-HKEY_CURRENT_USER\\Software\\Gone]\r\n"
                             "\"ignored\"=\"no key is open\"\r\n"
                             "\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Keep]\r\n"
                             "\"old\"=-\r\n"
                             "\"never there\"=-\r\n";
    // After "[-...]" no key is open. The "ignored" value line is expected to be skipped silently,
    // not refused.
    ASSERT_EQ(ImportRegistryText(file), ERROR_SUCCESS);
    // In a REGEDIT4 file the hex(2) bytes are ANSI text ("%SYS%\é" and a zero), yet the stored
    // value is UTF-16. So the importer converts them through the code page. The continued hex list
    // joins into one four-byte value.
    EXPECT_EQ(m.values(HKEY_CURRENT_USER, "Software\\R4"),
              (Values{{"Str", {REG_SZ, m.wide("a \"quoted\" C:\\path")}},
                      {"Exp", {REG_EXPAND_SZ, m.wide("%SYS%\\é")}},
                      {"Bin", {REG_BINARY, "\x01\x02\x03\x04"}},
                      {"Dw", {REG_DWORD, dword(42)}},
                      {"", {REG_SZ, m.wide("dé")}}}));
    EXPECT_FALSE(m.keyExists(HKEY_CURRENT_USER, "Software\\Gone"));
    // "old" is gone and "stay" is untouched. "never there"=- deleted nothing, and the import still
    // succeeded.
    EXPECT_EQ(m.values(HKEY_CURRENT_USER, "Software\\Keep"),
              (Values{{"stay", {REG_SZ, m.wide("y")}}}));
}

// In a version 5 file, hex(2) and hex(7) bytes are already UTF-16LE and stored as given. hex(b)
// gives a REG_QWORD. A key path written with the "\64bit" prefix lands in the same HKCU key, and
// "@=hex:" makes an empty binary default value.
TEST(RegistryImport, ReadsAUtf16Version5FileWithoutLosingCharacters) {
    BackupTestMachine m;
    const std::string file = utf16File("Windows Registry Editor Version 5.00\r\n"
                                       "\r\n"
                                       "[HKEY_CURRENT_USER\\Software\\Ω Key]\r\n"
                                       "\"Naïve Ω\"=\"€ 5 – 日本\"\r\n"
                                       "\"Exp\"=hex(2):25,00,41,00,25,00,ac,20,00,00\r\n"
                                       "\"Multi\"=hex(7):61,00,00,00,3a,04,00,00,00,00\r\n"
                                       "\"Q\"=hex(b):ff,ff,ff,ff,ff,ff,ff,7f\r\n"
                                       "\r\n"
                                       "[\\64bitHKEY_CURRENT_USER\\Software\\Ω Key\\Sub]\r\n"
                                       "@=hex:\r\n");
    ASSERT_EQ(ImportRegistryText(file), ERROR_SUCCESS);
    EXPECT_EQ(m.values(HKEY_CURRENT_USER, "Software\\Ω Key"),
              (Values{{"Naïve Ω", {REG_SZ, m.wide("€ 5 – 日本")}},
                      {"Exp", {REG_EXPAND_SZ, m.wide("%A%€")}},
                      {"Multi", {REG_MULTI_SZ, m.wide("a") + m.wide("к") + std::string(2, '\0')}},
                      {"Q", {REG_QWORD, "\xff\xff\xff\xff\xff\xff\xff\x7f"}}}));
    EXPECT_EQ(m.values(HKEY_CURRENT_USER, "Software\\Ω Key\\Sub"),
              (Values{{"", {REG_BINARY, ""}}}));
}

// The header line here is not "REGEDIT4", and the hex(2) bytes "41,00,E9,00" are read as UTF-16LE
// ("Aé") even in the ANSI file. So the header, not the file's encoding, decides how hex(2) data is
// read.
TEST(RegistryImport, AUtf16FileImportsLikeItsAnsiForm) {
    text::ScopedAnsiCodePage cp(text::kCodePage1252);
    const std::string text = "Lumivex Backup File\r\n\r\n"
                             "[HKEY_CURRENT_USER\\Software\\Same]\r\n"
                             "\"s\"=\"caf\xE9\"\r\n"
                             "\"e\"=hex(2):41,00,E9,00,00,00\r\n";
    Values fromAnsi, fromUtf16;
    {
        BackupTestMachine m;
        ASSERT_EQ(ImportRegistryText(text), ERROR_SUCCESS);
        fromAnsi = m.values(HKEY_CURRENT_USER, "Software\\Same");
    }
    {
        BackupTestMachine m;
        // ansiToUtf16 uses the code page set above, so 0xE9 becomes U+00E9 and the two files carry
        // the same characters.
        ASSERT_EQ(ImportRegistryText("\xFF\xFE" + text::utf16ToBytes(text::ansiToUtf16(text))),
                  ERROR_SUCCESS);
        fromUtf16 = m.values(HKEY_CURRENT_USER, "Software\\Same");
    }
    EXPECT_EQ(fromAnsi, (Values{{"s", {REG_SZ, BackupTestMachine::wide("café")}},
                                {"e", {REG_EXPAND_SZ, BackupTestMachine::wide("Aé")}}}));
    EXPECT_EQ(fromUtf16, fromAnsi);
}

// Lines before the first "[" are not parsed, so the junk and the bare "@=" cause no error. The
// root name is matched without regard to case, and a one-digit "dword:1" is accepted.
TEST(RegistryImport, TextBeforeTheFirstKeyLineIsNeverChecked) {
    BackupTestMachine m;
    ASSERT_EQ(ImportRegistryText("anything \"at\"=all\r\n@=\r\n\r\n"
                                 "[hkey_current_user\\Software\\X]\r\n\"v\"=dword:1\r\n"),
              ERROR_SUCCESS);
    EXPECT_EQ(m.values(HKEY_CURRENT_USER, "Software\\X"), (Values{{"v", {REG_DWORD, dword(1)}}}));
}

// Each bad line stops the import: what came before stays, nothing after it is written.
TEST(RegistryImport, RefusesGarbledTruncatedAndOversizedLines) {
    struct Case {
        const char* what;
        std::string line;
    };
    // Each case is placed under an open key, between a valid "before" line and a valid "after"
    // line. For example, "dword:123456789" has nine hex digits, more than 32 bits hold.
    // "hex:01,02," ends in a comma with no backslash, so it is not a continuation.
    const std::vector<Case> cases = {
        {"unterminated string", "\"a\"=\"never closed\r\n"},
        {"unterminated name", "\"never closed=\"x\"\r\n"},
        {"no equals sign", "\"a\" \"b\"\r\n"},
        {"default without equals sign", "@ \"b\"\r\n"},
        {"unknown type word", "\"a\"=word:01\r\n"},
        {"no colon", "\"a\"=hex 01\r\n"},
        {"dword too long", "\"a\"=dword:123456789\r\n"},
        {"dword without digits", "\"a\"=dword:\r\n"},
        {"dword with junk", "\"a\"=dword:12x\r\n"},
        {"bad type code", "\"a\"=hex(zz):01\r\n"},
        {"type code too long", "\"a\"=hex(123456789):01\r\n"},
        {"half a byte", "\"a\"=hex:01,0\r\n"},
        {"not a hex digit", "\"a\"=hex:01,0g\r\n"},
        {"trailing comma", "\"a\"=hex:01,02,\r\n"},
        {"junk after string", "\"a\"=\"b\" junk\r\n"},
        {"unknown root", "[HKEY_NOWHERE\\Software\\X]\r\n"},
        {"key without bracket", "[HKEY_CURRENT_USER\\Software\\X\r\n"},
    };
    for (const Case& c : cases) {
        BackupTestMachine m;
        // The key line and "before" come first, so a refused line proves that values are written
        // as lines are read, not after the whole text checks out.
        const std::string text = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\T]\r\n"
                                 "\"before\"=dword:00000001\r\n" +
                                 c.line + "\"after\"=dword:00000002\r\n";
        EXPECT_EQ(ImportRegistryText(text), ERROR_BAD_FORMAT) << c.what;
        // Only "before" is present: the import stops at the bad line, and "after" is never
        // written.
        EXPECT_EQ(m.values(HKEY_CURRENT_USER, "Software\\T"),
                  (Values{{"before", {REG_DWORD, dword(1)}}}))
            << c.what;
    }
}

// A text must contain at least one key line. An empty text and a header with only a comment both
// fail with ERROR_BAD_FORMAT.
TEST(RegistryImport, RefusesTextWithoutKeysOrCutShort) {
    BackupTestMachine m;
    EXPECT_EQ(ImportRegistryText(""), ERROR_BAD_FORMAT);
    EXPECT_EQ(ImportRegistryText("Lumivex Backup File\r\n\r\n; nothing\r\n"), ERROR_BAD_FORMAT);
    // UTF-16 cut in the middle of a character.
    EXPECT_EQ(ImportRegistryText(utf16File("REGEDIT4\r\n[HKEY_CURRENT_USER\\A]\r\n") + "x"),
              ERROR_BAD_FORMAT);
    // One extra "x" byte gives the UTF-16 text an odd length. The decoding is refused before any
    // line is applied, so key A is never created.
    EXPECT_FALSE(m.keyExists(HKEY_CURRENT_USER, "A"));
    // A hex list whose continuation never comes.
    EXPECT_EQ(ImportRegistryText("REGEDIT4\r\n[HKEY_CURRENT_USER\\B]\r\n\"v\"=hex:01,02,\\\r\n"),
              ERROR_BAD_FORMAT);
    // The key line before the unfinished continuation was read, but value v is never written.
    EXPECT_EQ(m.values(HKEY_CURRENT_USER, "B"), Values{});
}

// A failing registry call's own error code becomes the import's result instead of
// ERROR_BAD_FORMAT. HKEY_PERFORMANCE_DATA is an accepted root name, but creating a key under it
// fails with ERROR_INVALID_HANDLE.
TEST(RegistryImport, EndsWithTheCodeOfAFailedRegistryWrite) {
    BackupTestMachine m;
    m.registry().setReadOnly(true);
    EXPECT_EQ(ImportRegistryText("REGEDIT4\r\n[HKEY_CURRENT_USER\\New]\r\n"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ImportRegistryText("REGEDIT4\r\n[HKEY_PERFORMANCE_DATA\\X]\r\n"),
              ERROR_INVALID_HANDLE);
}

// All 256 byte values go through the stored form. Size is kept, no byte maps to itself, and
// FromStoredForm undoes ToStoredForm exactly.
TEST(RegistryImport, StoredFormShiftsEveryByteAndBack) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    const std::string stored = ToStoredForm(all);
    ASSERT_EQ(stored.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_NE(stored[i], all[i]);
    EXPECT_EQ(FromStoredForm(stored), all);
}

TEST(RegistryImport, ImportsABackupFileInItsStoredFormWithoutChangingIt) {
    BackupTestMachine m;
    const std::string text =
        "Lumivex Backup File\r\n\r\n[HKEY_CURRENT_USER\\Software\\F]\r\n\"v\"=\"x\"\r\n";
    m.write("C:\\Backup\\LXB_1.bck", text);
    // StoreBackupFile converts the file in place: same name, stored-form content, and no second
    // file left in the folder.
    ASSERT_EQ(StoreBackupFile("C:\\Backup\\LXB_1.bck"), ERROR_SUCCESS);
    const std::string stored = m.read("C:\\Backup\\LXB_1.bck");
    EXPECT_EQ(stored, ToStoredForm(text));
    EXPECT_EQ(m.list("C:\\Backup"), std::vector<std::string>{"LXB_1.bck"});

    // ImportBackupFile decodes the stored form itself and leaves the file byte for byte unchanged.
    ASSERT_EQ(ImportBackupFile("C:\\Backup\\LXB_1.bck"), ERROR_SUCCESS);
    EXPECT_EQ(m.values(HKEY_CURRENT_USER, "Software\\F"), (Values{{"v", {REG_SZ, m.wide("x")}}}));
    EXPECT_EQ(m.read("C:\\Backup\\LXB_1.bck"), stored);

    ASSERT_EQ(UnstoreBackupFile("C:\\Backup\\LXB_1.bck"), ERROR_SUCCESS);
    EXPECT_EQ(m.read("C:\\Backup\\LXB_1.bck"), text);
    m.deleteTree(HKEY_CURRENT_USER, "Software\\F");
    // Once unstored, the plain text goes through ImportRegistryFile and recreates the deleted key.
    ASSERT_EQ(ImportRegistryFile("C:\\Backup\\LXB_1.bck"), ERROR_SUCCESS);
    EXPECT_TRUE(m.keyExists(HKEY_CURRENT_USER, "Software\\F"));

    // Both the import and the store report a missing file as ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(ImportRegistryFile("C:\\Backup\\missing.bck"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(StoreBackupFile("C:\\Backup\\missing.bck"), ERROR_FILE_NOT_FOUND);
}

} // namespace
} // namespace lx::backup::test
