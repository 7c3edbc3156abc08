// Which entries of the backup folder the registry backups page lists, and how it shows them.

#include "Common/FolderListing.h"
#include "backup/BackupFiles.h"
#include "backup_page_fixture.h"

#include <QPushButton>
#include <cstring>

namespace lx::backup::ui::test {
namespace {

WIN32_FIND_DATAA entry(const char* name, DWORD attributes) {
    WIN32_FIND_DATAA data;
    data.dwFileAttributes = attributes;
    std::strncpy(data.cFileName, name, sizeof data.cFileName - 1);
    return data;
}

TEST(BackupListing, KeepsOnlyBackupExtensionsWithinTheAttributeMask) {
    struct Case {
        const char* name;
        DWORD attributes;
        bool listed;
    };
    const Case cases[] = {
        {"LXB_1.bck", FILE_ATTRIBUTE_ARCHIVE, true},
        {"LXB_2.bcr", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, true},
        {".hidden.bck", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN, true},
        {"system.bcr", 0x2F, true},
        {"bare.bck", 0, true},
        {"both.bck.bcr", FILE_ATTRIBUTE_ARCHIVE, true},
        // Any flag beyond 0x3F hides the file, the normal attribute 0x80 included.
        {"normal.bck", FILE_ATTRIBUTE_NORMAL, false},
        {"temporary.bcr", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY, false},
        {"device.bck", FILE_ATTRIBUTE_DEVICE, false},
        // The extension is compared exactly.
        {"UPPER.BCK", FILE_ATTRIBUTE_ARCHIVE, false},
        {"Mixed.Bcr", FILE_ATTRIBUTE_ARCHIVE, false},
        {"LXB_3.bck.txt", FILE_ATTRIBUTE_ARCHIVE, false},
        {"LXB_4.bckx", FILE_ATTRIBUTE_ARCHIVE, false},
        {"bck", FILE_ATTRIBUTE_ARCHIVE, false},
        {".", FILE_ATTRIBUTE_DIRECTORY, false},
        {"..", FILE_ATTRIBUTE_DIRECTORY, false},
        {"folder.bck", FILE_ATTRIBUTE_DIRECTORY, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(common::IsListedFolderEntry(entry(c.name, c.attributes), {".bck", ".bcr"}),
                  c.listed)
            << c.name << " 0x" << std::hex << c.attributes;
}

TEST_F(BackupPageTest, ListsTheFolderWithInfoTextsAndEnablesButtonsOnSelection) {
    for (const char* name : {"LXB_1.bck", "LXB_2.bcr", "both.bck.bcr", "UPPER.BCK", "notes.txt",
                             "LXB_3.bck.old", ".dot.bck"})
        WriteBackup(name);
    WriteBackup("locked.bcr");
    ASSERT_TRUE(SetFileAttributesA(PathOf("locked.bcr").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(CreateDirectoryA(PathOf("folder.bck").c_str(), nullptr));

    // What the machine reports for a plain file: archive only, never 0x80, so the mask keeps it.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(PathOf("LXB_1.bck").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    EXPECT_EQ(found.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);

    TframeRestoreBackup& page = OpenPage();
    std::map<std::string, std::string> info;
    for (const backup::TBackupRow& row : page.Rows()) {
        info[row.Path] = row.Info;
        EXPECT_FALSE(row.Date.empty()) << row.Path;
    }
    const std::map<std::string, std::string> expected = {
        {"LXB_1.bck", "Registry"},
        {"LXB_2.bcr", "System Files"},
        {"both.bck.bcr", "Registry System Files"},
        {".dot.bck", "Registry"},
        {"locked.bcr", "System Files"},
    };
    EXPECT_EQ(info, expected);
    EXPECT_EQ(page.lstRestore->rowCount(), 5);
    EXPECT_EQ(page.lstRestore->horizontalHeaderItem(2)->text(), "Info");

    EXPECT_FALSE(page.btnRestore->isEnabled());
    EXPECT_FALSE(page.btnDelete->isEnabled());
    Select(page, "LXB_2.bcr");
    EXPECT_TRUE(page.btnRestore->isEnabled());
    EXPECT_TRUE(page.btnDelete->isEnabled());
    page.lstRestore->clearSelection();
    EXPECT_FALSE(page.btnRestore->isEnabled());
    EXPECT_FALSE(page.btnDelete->isEnabled());
}

// The dates are texts ("M/d/yyyy ..."), so "12/..." sorts between "1/..." and "3/...".
TEST_F(BackupPageTest, ColumnClicksFollowOneSortStateSharedByEveryPage) {
    SetString("Control Panel\\International", "sShortDate", "M/d/yyyy");
    const struct {
        const char* name;
        WORD year, month, day;
    } files[] = {{"b.bck", 2024, 1, 5}, {"A.bcr", 2023, 12, 1}, {"c.bck", 2024, 3, 9}};
    for (const auto& f : files) {
        WriteBackup(f.name);
        SetWriteDate(PathOf(f.name), f.year, f.month, f.day);
    }
    using Names = std::vector<std::string>;
    struct Step {
        bool reopen; // a new page instance before the click
        int column;
        Names order;
    };
    const Step steps[] = {
        {false, 0, {"A.bcr", "b.bck", "c.bck"}}, // "Path" is the last sorted column: ascending
        {false, 0, {"c.bck", "b.bck", "A.bcr"}}, // the same column again reverses
        {false, 1, {"c.bck", "A.bcr", "b.bck"}}, // another column keeps the direction (descending)
        {true, 1, {"b.bck", "A.bcr", "c.bck"}},  // a new page continues from the shared state
        // Info, still ascending; equal texts keep the folder's order.
        {true, 2, {"b.bck", "c.bck", "A.bcr"}},
    };
    TframeRestoreBackup* page = &OpenPage();
    for (const Step& s : steps) {
        if (s.reopen)
            page = &ReopenPage();
        page->ColumnClick(s.column);
        EXPECT_EQ(ShownNames(*page), s.order) << "column " << s.column;
    }

    // Fresh state: "Date" clicked first sorts descending; the selection survives the sort.
    TframeRestoreBackup::SortState() = {};
    page = &ReopenPage();
    Select(*page, "A.bcr");
    page->ColumnClick(1);
    EXPECT_EQ(ShownNames(*page), (Names{"c.bck", "A.bcr", "b.bck"}));
    const auto selected = page->lstRestore->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(page->lstRestore->item(selected.first().row(), 0)->text(), "A.bcr");
}

} // namespace
} // namespace lx::backup::ui::test
