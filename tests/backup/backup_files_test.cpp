#include "backup/BackupFile.h"
#include "backup/BackupFiles.h"
#include "backup/RegistryBackupText.h"
#include "backup/StoredForm.h"
#include "backup/WinFileStream.h"
#include "scan/RepairTestMachine.h"

#include <gtest/gtest.h>

namespace lx::backup {
namespace {

using scan::test::RepairTestMachine;

std::string folderFile(const std::string& name) {
    return common::GetBackupFolder() + "\\" + name;
}

// A registry backup of HKCU\Software\Saved in its stored form.
void writeRegistryBackup(const std::string& path) {
    backup::WinFileStream file(path, backup::WinFileStream::Mode::Create);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_EQ(backup::BeginBackupFile(&file), ERROR_SUCCESS);
    ASSERT_EQ(backup::ExportRegistryKey(&file, false, HKEY_CURRENT_USER, "", "Software\\Saved"),
              ERROR_SUCCESS);
    backup::EndBackupFile(&file);
    file.Close();
    ASSERT_EQ(backup::StoreBackupFile(path), 0);
}

std::vector<std::string> names(const std::vector<TBackupRow>& rows) {
    std::vector<std::string> out;
    for (const TBackupRow& r : rows)
        out.push_back(r.Path + "|" + r.Info);
    std::sort(out.begin(), out.end());
    return out;
}

TEST(BackupFiles, ListsOnlyBackupExtensionsAsWritten) {
    RepairTestMachine m;
    for (const char* name : {"LXB_1.bck", "LXB_2.bcr", "UPPER.BCK", "note.bck.txt", "both.bck.bcr",
                             "plain.txt", "noext"})
        m.writeFile(folderFile(name), "x");
    const auto rows = ListBackupFiles(common::GetBackupFolder());
    // The sub-folders "AllUsers", "Bho" and "CurUser" are never rows.
    EXPECT_EQ(names(rows), (std::vector<std::string>{"LXB_1.bck|Registry", "LXB_2.bcr|System Files",
                                                     "both.bck.bcr|Registry System Files"}));
    for (const TBackupRow& row : rows)
        EXPECT_FALSE(row.Date.empty());
}

TEST(BackupFiles, SortClicksFlipOnTheSameColumnAndKeepTheDirectionOnAnother) {
    std::vector<TBackupRow> rows = {{"b.bck", "2", "Registry", {}},
                                    {"A.bcr", "3", "System Files", {}},
                                    {"c.bck", "1", "Registry", {}}};
    auto order = [&] {
        std::string s;
        for (const TBackupRow& r : rows)
            s += r.Path + " ";
        return s;
    };
    TBackupSortState state;
    struct Step {
        int column;
        const char* expected;
    };
    const Step steps[] = {
        {0, "A.bcr b.bck c.bck "}, // the first click on "Path" sorts ascending
        {0, "c.bck b.bck A.bcr "}, // the same column again reverses
        {1, "A.bcr b.bck c.bck "}, // another column keeps the (descending) direction
    };
    for (const Step& s : steps) {
        state.Click(s.column);
        SortBackupRows(rows, state.Column, state.Ascending);
        EXPECT_EQ(order(), s.expected) << "column " << s.column;
    }
    // A fresh state: clicking "Date" first sorts descending.
    TBackupSortState fresh;
    fresh.Click(1);
    EXPECT_EQ(fresh.Column, 1);
    EXPECT_FALSE(fresh.Ascending);
}

TEST(BackupFiles, RestoringARegistryBackupImportsItOnceAndRemovesTheFile) {
    RepairTestMachine m;
    m.setString(HKEY_CURRENT_USER, "Software\\Saved", "Path", "C:\\saved.exe");
    const std::string path = folderFile("LXB_1.bck");
    writeRegistryBackup(path);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Saved");
    ASSERT_FALSE(m.keyExists(HKEY_CURRENT_USER, "Software\\Saved"));

    EXPECT_TRUE(RestoreBackupFile(path));
    EXPECT_TRUE(m.valueExists(HKEY_CURRENT_USER, "Software\\Saved", "Path"));
    EXPECT_FALSE(m.fileExists(path));
    EXPECT_TRUE(m.prompts().MessageTexts().empty());
    // Gone: a second restore fails with the page's message.
    EXPECT_FALSE(RestoreBackupFile(path));
    EXPECT_EQ(m.prompts().MessageTexts(), std::vector<std::string>{kRestoreFailedText});
}

TEST(BackupFiles, AFailedRestoreKeepsTheFileByteForByte) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> allowedMessages;
    };
    const Case cases[] = {
        {"LXB_bad.bck",
         backup::ToStoredForm("not a backup\r\n[HKEY_CURRENT_USER\\X"),
         {kRestoreFailedText}},
        {"LXB_bad.bcr",
         std::string("\x07\x00\x00\x00garbage-archive", 19),
         {"Cannot read archive", "Invalid archive type"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RepairTestMachine m;
        const std::string path = folderFile(c.name);
        m.writeFile(path, c.bytes);
        EXPECT_FALSE(RestoreBackupFile(path));
        EXPECT_EQ(m.readFile(path), c.bytes);
        // The archive's own error text comes first.
        const auto texts = m.prompts().MessageTexts();
        ASSERT_FALSE(texts.empty());
        EXPECT_NE(std::find(c.allowedMessages.begin(), c.allowedMessages.end(), texts[0]),
                  c.allowedMessages.end())
            << texts[0];
    }
}

TEST(BackupFiles, RestoringAnArchivePutsTheFilesBackWhereTheyWere) {
    RepairTestMachine m;
    const std::string ini = "C:\\windows\\win.ini";
    m.writeFile(ini, "[windows]\r\nload=C:\\gone.dll\r\n");
    const std::string archive = folderFile("LXB_1.bcr");
    backup::TNVLXBackupFile writer;
    ASSERT_TRUE(writer.Backup({ini}, archive));
    m.writeFile(ini, "changed");

    EXPECT_TRUE(RestoreBackupFile(archive));
    EXPECT_EQ(m.readFile(ini), "[windows]\r\nload=C:\\gone.dll\r\n");
    EXPECT_FALSE(m.fileExists(archive));
}

TEST(BackupFiles, DeleteRemovesOnlyTheNamedFile) {
    RepairTestMachine m;
    m.writeFile(folderFile("a.bck"), "x");
    m.writeFile(folderFile("b.bcr"), "y");
    EXPECT_TRUE(DeleteBackupFile(folderFile("a.bck")));
    EXPECT_FALSE(DeleteBackupFile(folderFile("a.bck")));
    EXPECT_EQ(m.backupFiles(), std::vector<std::string>{"b.bcr"});
}

} // namespace
} // namespace lx::backup
