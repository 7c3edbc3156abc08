// A restore writes only inside the machine's folder; a registry export walks keys of any depth.

#include "../platform/hive/SmallStack.h"
#include "BackupTestMachine.h"
#include "backup/BackupFile.h"
#include "backup/RegEditFile.h"

#include <gtest/gtest.h>

namespace lx::backup::test {
namespace {

namespace fs = std::filesystem;

// With full paths restored, an archive entry may be written only inside the machine folder.
// Entries reached through a drive mapped outside or through a linked folder are refused and
// counted in RefusedFiles. Restore then returns false, even though the inside entry was written
// back.
TEST(RestoreBounds, EntriesLeadingOutsideTheMachineAreRefusedAndListed) {
    BackupTestMachine m;
    // m.host gives "<machine>/drive_c/x", so two parent_path steps reach the machine folder that
    // holds dosdevices.
    const fs::path machine = m.host("C:\\x").parent_path().parent_path();
    // This sibling's path starts with the machine folder's path as a string, yet it lies outside.
    // A check by string prefix alone would count it inside.
    const fs::path outside = machine.string() + "-outside";
    fs::create_directories(outside / "linked");
    // Every Wine prefix maps a drive to the host; a folder inside may link out.
    fs::create_directory_symlink(outside, machine / "dosdevices" / "z:");
    fs::create_directory_symlink(outside / "linked", m.host("C:\\Linked"));
    struct Case {
        std::string file;
        fs::path host;
        bool inside;
    } cases[] = {
        {"C:\\Src\\in.txt", m.host("C:\\Src\\in.txt"), true},
        {"Z:\\z.txt", outside / "z.txt", false},
        {"C:\\Linked\\l.txt", outside / "linked" / "l.txt", false},
    };
    std::vector<std::string> files;
    for (const Case& c : cases) {
        fs::create_directories(c.host.parent_path());
        std::ofstream(c.host) << "saved";
        files.push_back(c.file);
    }
    m.write("C:\\Out\\set.bcr", "");
    TNVLXBackupFile archive;
    ASSERT_TRUE(archive.Backup(files, "C:\\Out\\set.bcr"));
    // Overwriting after the backup makes each file show afterwards whether it was restored
    // ("saved") or left alone ("changed").
    for (const Case& c : cases)
        std::ofstream(c.host, std::ios::trunc) << "changed";

    archive.SetRestoreFullPath(true);
    EXPECT_FALSE(archive.Restore("C:\\Out\\set.bcr"));
    std::size_t refused = 0;
    for (const Case& c : cases) {
        std::ifstream in(c.host);
        std::string now;
        std::getline(in, now);
        EXPECT_EQ(now, c.inside ? "saved" : "changed") << c.file;
        refused += !c.inside;
    }
    EXPECT_EQ(archive.RefusedFiles().size(), refused);
    EXPECT_TRUE(m.exists("C:\\Out\\set.bcr"));
    fs::remove_all(outside);
}

// 2000 nested keys are exported inside runOnSmallStack. The walk must reach the deepest key
// without needing stack depth per level.
TEST(RegEditExportDepth, KeysNestedFarDeeperThanAStackAllowsAreExported) {
    BackupTestMachine m;
    constexpr int kLevels = 2000;
    {
        // The write lock lives only in this block. It is released before RegEditExport reads the
        // registry.
        auto lock = m.registry().lockForWriting();
        platform::RegKey* at = &m.registry().currentUserKey().addSubKey("Deep");
        for (int i = 0; i < kLevels; ++i)
            at = &at->addSubKey("k");
    }
    LONG rc = -1;
    std::string bytes;
    lx::test::runOnSmallStack([&] { rc = RegEditExport(HKEY_CURRENT_USER, "Deep", false, bytes); });
    ASSERT_EQ(rc, ERROR_SUCCESS);
    std::string deepest = "HKEY_CURRENT_USER\\Deep";
    for (int i = 0; i < kLevels; ++i)
        deepest += "\\k";
    // The first two bytes are the byte order mark and are skipped before the rest is decoded as
    // UTF-16.
    const std::string text = text::utf16ToUtf8(text::bytesToUtf16(bytes.substr(2)));
    EXPECT_NE(text.find("[" + deepest + "]\r\n"), std::string::npos);
}

} // namespace
} // namespace lx::backup::test
