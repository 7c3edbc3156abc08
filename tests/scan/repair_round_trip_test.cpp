// A repair followed by the restore of its registry backup gives the registry back byte for byte,
// in every script; what the backup could not hold is never deleted.

#include "Common/StatKeys.h"
#include "RepairTestMachine.h"
#include "backup/RegEditFile.h"
#include "backup/RegistryImport.h"
#include "platform/text/Encoding.h"
#include "scan/Repair.h"

#include <gtest/gtest.h>

namespace lx::scan {
namespace {

using common::PromptButton;
using test::RepairTestMachine;

constexpr const char* kClass = "CLSID\\{DE30F000-0000-4000-8000-000000000032}";
const std::string kClassPath = std::string("HKEY_CLASSES_ROOT\\") + kClass;

int fixedCount() {
    return static_cast<int>(common::MachineStatFile().StatReadInt(common::LUMIVEX_MAIN_SECTION,
                                                                  common::FIXED_ERRORS_COUNT, 0));
}

std::string exportTree(HKEY root, const std::string& subKey) {
    std::string bytes;
    EXPECT_EQ(backup::RegEditExport(root, subKey, false, bytes), ERROR_SUCCESS) << subKey;
    return bytes;
}

// The bytes of a literal, the zeros written in it included and its own terminator not.
template <std::size_t N> std::string bytes(const char (&literal)[N]) {
    return std::string(literal, N - 1);
}

void setRaw(HKEY root, const std::string& path, const std::string& name, DWORD type,
            const std::string& data) {
    HKEY h = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(h, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(h);
}

// A class key whose tree holds names and data in several scripts, made through the UTF-8 code
// page whatever the machine declares.
void plantClass(RepairTestMachine& m) {
    text::ScopedAnsiCodePage utf8(text::kCodePageUtf8);
    m.setString(HKEY_CLASSES_ROOT, kClass, "", "Demo Gone Viewer");
    m.setString(HKEY_CLASSES_ROOT, std::string(kClass) + "\\Ключ", "имя", "Привет");
    m.setString(HKEY_CLASSES_ROOT, std::string(kClass) + "\\Ключ\\鍵", "名前", "你好，世界");
    m.setString(HKEY_CLASSES_ROOT, std::string(kClass) + "\\Emoji 😀", "🎉", "Καλημέρα 🚀");
}

struct Outcome {
    TRepairOutcome outcome;
    TRepairTally tally;
    std::string backup;
};

Outcome repairAll(RepairTestMachine& m) {
    m.prompts().Press(PromptButton::Yes);
    TNVLXRepair repair{TRepairSettings{}};
    const TRepairOutcome outcome = repair.FixErrors();
    repair.Wait();
    return {outcome, repair.Tally(), repair.RegistryBackupPath()};
}

// The case: a sub-key named outside Windows-1252 below a key the repair deletes whole.
// Under the UTF-8 code page the backup holds it and the restore brings the tree back exactly;
// under Windows-1252 the backup cannot hold it, so the key is kept and the user told.
TEST(RepairRoundTrip, KeyTreeInOtherScriptsIsRestoredOrKept) {
    struct Case {
        const char* facts;
        bool deleted;
    } cases[] = {{"", true}, {"ansiCodePage=1252\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facts);
        RepairTestMachine m(true, c.facts);
        plantClass(m);
        const std::string before = exportTree(HKEY_CLASSES_ROOT, kClass);
        RepairTestMachine::addValue(2, kClassPath, "");

        const Outcome run = repairAll(m);
        ASSERT_EQ(run.outcome, TRepairOutcome::Started);
        EXPECT_EQ(m.keyExists(HKEY_CLASSES_ROOT, kClass), !c.deleted);
        EXPECT_EQ(run.tally.Fixed, c.deleted ? 1 : 0);
        EXPECT_EQ(run.tally.Kept, c.deleted ? 0 : 1);
        EXPECT_EQ(fixedCount(), c.deleted ? 1 : 0);
        const auto texts = m.prompts().MessageTexts();
        if (c.deleted) {
            EXPECT_EQ(texts, std::vector<std::string>{kFixConfirmText});
        } else {
            ASSERT_FALSE(texts.empty());
            EXPECT_NE(texts.back().find("will not be fixed"), std::string::npos);
            EXPECT_NE(texts.back().find(kClassPath), std::string::npos);
            EXPECT_NE(RepairEndText(run.tally).find("1 kept"), std::string::npos);
        }

        ASSERT_EQ(backup::ImportBackupFile(run.backup), ERROR_SUCCESS);
        text::ScopedAnsiCodePage utf8(text::kCodePageUtf8);
        EXPECT_EQ(exportTree(HKEY_CLASSES_ROOT, kClass), before);
    }
}

// Under Windows-1252 a value name or text the code page lacks reads as "???": the backup leaves
// the value out, so neither it nor its key is deleted; a key beside them that the backup holds
// is.
TEST(RepairRoundTrip, WhatTheBackupCannotNameOrSpellIsKept) {
    RepairTestMachine m(true, "ansiCodePage=1252\n");
    {
        text::ScopedAnsiCodePage utf8(text::kCodePageUtf8);
        m.setString(HKEY_CURRENT_USER, "Software\\Held", "plain", "C:\\gone.exe");
        m.setString(HKEY_CURRENT_USER, "Software\\Unheld", "plain", "C:\\gone.exe");
        m.setString(HKEY_CURRENT_USER, "Software\\Unheld", "имя", "x");
        m.setString(HKEY_CURRENT_USER, "Software\\UnheldText", "plain", "Привет");
    }
    RepairTestMachine::addValue(6, "HKEY_CURRENT_USER\\Software\\Held", "");
    RepairTestMachine::addValue(6, "HKEY_CURRENT_USER\\Software\\Unheld", "");
    RepairTestMachine::addValue(6, "HKEY_CURRENT_USER\\Software\\UnheldText", "plain");
    const Outcome run = repairAll(m);
    ASSERT_EQ(run.outcome, TRepairOutcome::Started);
    EXPECT_FALSE(m.keyExists(HKEY_CURRENT_USER, "Software\\Held"));
    EXPECT_TRUE(m.keyExists(HKEY_CURRENT_USER, "Software\\Unheld"));
    EXPECT_TRUE(m.valueExists(HKEY_CURRENT_USER, "Software\\UnheldText", "plain"));
    EXPECT_EQ(run.tally.Fixed, 1);
    EXPECT_EQ(run.tally.Kept, 2);
}

// Values deleted from the middle of a key come back in their places; string data that a quoted
// string cannot give back (no terminating zero, a zero inside) keeps its bytes.
TEST(RepairRoundTrip, RestoredKeysKeepValueOrderAndExactStringData) {
    RepairTestMachine m;
    const std::string key = "Software\\Vendor\\Тест";
    m.setString(HKEY_CURRENT_USER, key, "First", "1");
    m.setString(HKEY_CURRENT_USER, key, "Gone", "C:\\gone.exe");
    m.setString(HKEY_CURRENT_USER, key, "Ещё", "C:\\Программа\\нет.exe");
    setRaw(HKEY_CURRENT_USER, key, "NoZero", REG_SZ, "ab");
    setRaw(HKEY_CURRENT_USER, key, "ZeroInside", REG_SZ, bytes("a\0b\0"));
    m.setString(HKEY_CURRENT_USER, key, "Last", "Ω");
    setRaw(HKEY_CURRENT_USER, key + "\\Sub", "Multi", REG_MULTI_SZ, bytes("東京\0Москва\0\0"));
    setRaw(HKEY_CURRENT_USER, key + "\\Sub", "Expand", REG_EXPAND_SZ, bytes("%TEMP%\\Ключ\0"));
    const std::string before = exportTree(HKEY_CURRENT_USER, "Software\\Vendor");

    const std::string path = "HKEY_CURRENT_USER\\" + key;
    RepairTestMachine::addValue(3, path, "Gone");
    RepairTestMachine::addValue(3, path, "Ещё");
    RepairTestMachine::addValue(3, path + "\\Sub", "");
    // Expandable text is read back up to its first zero: what follows cannot be held.
    setRaw(HKEY_CURRENT_USER, "Software\\Odd", "Expand", REG_EXPAND_SZ, bytes("%A%\0tail\0"));
    RepairTestMachine::addValue(3, "HKEY_CURRENT_USER\\Software\\Odd", "");
    const Outcome run = repairAll(m);
    ASSERT_EQ(run.outcome, TRepairOutcome::Started);
    EXPECT_EQ(run.tally.Fixed, 3);
    EXPECT_EQ(run.tally.Kept, 1);
    EXPECT_TRUE(m.keyExists(HKEY_CURRENT_USER, "Software\\Odd"));
    EXPECT_FALSE(m.valueExists(HKEY_CURRENT_USER, key, "Ещё"));
    EXPECT_NE(exportTree(HKEY_CURRENT_USER, "Software\\Vendor"), before);

    ASSERT_EQ(backup::ImportBackupFile(run.backup), ERROR_SUCCESS);
    EXPECT_EQ(exportTree(HKEY_CURRENT_USER, "Software\\Vendor"), before);
}

} // namespace
} // namespace lx::scan
