// What an uninstaller left behind: only the program's own key and its folder below Program
// Files are offered, and nothing goes before a restore point, a registry backup and an archive
// of the files that bring it back.

#include "SystemRestore/LXSystemRestore.h"
#include "backup/BackupFile.h"
#include "backup/BackupFiles.h"
#include "manager/UninstallLeftovers.h"
#include "manager/UninstallTestMachine.h"

#include <gtest/gtest.h>

namespace lx::manager {
namespace {

using common::PromptButton;
using test::kUninstallPath;
using test::UninstallTestMachine;

// Key name and shown name are both key; root and view say where FindLeftovers looks for the key.
TUninstallRow Row(HKEY root, const std::string& key, bool view64 = false) {
    TUninstallRow row;
    row.Root = root;
    row.View64 = view64;
    row.Entry.KeyName = key;
    row.Name = key;
    return row;
}

TEST(UninstallLeftovers, OnlyTheProgramsOwnKeyAndFolder) {
    // True gives a 64-bit machine, so Program Files (x86) exists beside Program Files and the
    // registry has two views.
    UninstallTestMachine m(true);
    const std::string pf = "C:\\Program Files";
    const std::string x86 = "C:\\Program Files (x86)";
    for (const std::string& f : {pf + "\\Vendor\\App\\app.dat", pf + "\\Vendor\\Other\\o.exe",
                                 x86 + "\\Solo\\solo.dat", pf + "\\Common Files\\Shared\\s.dll",
                                 std::string("C:\\users\\demo\\AppData\\Local\\Mine\\m.dat"),
                                 pf + "\\Empty\\sub\\.keep", std::string("C:\\Tools\\t.exe")})
        m.writeFile(f, "x");
    // Leaves Empty holding only an empty sub-folder, the case of a folder without files.
    std::filesystem::remove(*common::MachineHostPath(pf + "\\Empty\\sub\\.keep"));
    m.program(HKEY_LOCAL_MACHINE, "App", "App", "x", true);
    // Other's uninstaller lies in Vendor\Other, which makes Vendor a folder holding another listed
    // program.
    m.program(HKEY_LOCAL_MACHINE, "Other", "Other", "\"" + pf + "\\Vendor\\Other\\o.exe\"", true);
    // The programs still listed; FindLeftovers refuses any folder that holds one of them.
    const auto still = BuildUninstallList(true);

    struct Case {
        const char* what;
        std::string folder;
        std::string offered; // "" when not offered
    };
    // Each folder is tried for the row App in the 64-bit view; only three are offered, and always
    // in full form: trailing backslash dropped and the short name PROGRA~1 expanded.
    const std::vector<Case> cases = {
        {"its folder below Program Files", pf + "\\Vendor\\App\\", pf + "\\Vendor\\App"},
        {"below the 32-bit Program Files", x86 + "\\Solo", x86 + "\\Solo"},
        {"written with a short name", "C:\\PROGRA~1\\Vendor\\App", pf + "\\Vendor\\App"},
        {"a folder holding another listed program", pf + "\\Vendor", ""},
        {"Program Files itself", pf, ""},
        {"climbing out with ..", pf + "\\Vendor\\App\\..\\..", ""},
        {"the shared Common Files", pf + "\\Common Files", ""},
        {"outside Program Files", "C:\\users\\demo\\AppData\\Local\\Mine", ""},
        {"the Windows folder", "C:\\windows", ""},
        {"a drive root", "C:\\", ""},
        {"no folder", "", ""},
        {"a folder that is gone", pf + "\\Gone", ""},
        {"a folder without files", pf + "\\Empty", ""},
        {"the folder holding this program", x86 + "\\Nordavin", ""},
    };
    for (const Case& c : cases) {
        const TLeftovers left =
            FindLeftovers(Row(HKEY_LOCAL_MACHINE, "App", true), c.folder, still);
        // The key is offered in every case whatever the folder, because App exists in the 64-bit
        // view.
        EXPECT_EQ(left.Folder, c.offered) << c.what;
        EXPECT_EQ(
            left.KeyPath,
            "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App")
            << c.what;
        EXPECT_TRUE(left.View64);
    }
    // The key only when it is still there, in its own view, and only a key of its own name.
    EXPECT_TRUE(FindLeftovers(Row(HKEY_LOCAL_MACHINE, "App", false), "", still).KeyPath.empty());
    EXPECT_TRUE(FindLeftovers(Row(HKEY_LOCAL_MACHINE, "", true), "", still).KeyPath.empty());
    EXPECT_TRUE(FindLeftovers(Row(HKEY_LOCAL_MACHINE, "..\\App", true), "", still).KeyPath.empty());
    // Gone has neither key nor folder, so nothing at all is offered.
    EXPECT_TRUE(FindLeftovers(Row(HKEY_LOCAL_MACHINE, "Gone", true), "", still).Empty());
}

TEST(UninstallLeftovers, BackedUpFirstThenRemovedAndBroughtBackByTheBackups) {
    UninstallTestMachine m(true);
    // A Cyrillic folder name and an emoji file name check that backup, removal and restore keep
    // non-ASCII names intact.
    const std::string folder = "C:\\Program Files\\Кедр App";
    m.writeFile(folder + "\\settings.ini", "[a]\r\nb=1\r\n");
    m.writeFile(folder + "\\data\\notes 😀.txt", "notes");
    m.program(HKEY_LOCAL_MACHINE, "Kedr", "Кедр", folder + "\\gone.exe", true);
    m.text(HKEY_LOCAL_MACHINE, "Kedr", "InstallLocation", folder, true);
    // A sub-key below Kedr, checked after the restore to show the registry backup holds the whole
    // tree, not just the top key.
    m.setString(HKEY_LOCAL_MACHINE, kUninstallPath + "Kedr\\Sub", "deep", "value", true);

    // An empty list of still-listed programs leaves no other folder to protect.
    const TLeftovers left = FindLeftovers(Row(HKEY_LOCAL_MACHINE, "Kedr", true), folder, {});
    ASSERT_EQ(left.Folder, folder);
    ASSERT_FALSE(left.KeyPath.empty());

    // Queues the Yes for the one question OfferLeftovers asks; the transcript then holds that
    // question and at least one message after it.
    m.prompts().Press(PromptButton::Yes); // the question
    ASSERT_TRUE(OfferLeftovers("Кедр", left));
    const auto transcript = m.prompts().MessageTexts();
    ASSERT_GE(transcript.size(), 2u);
    EXPECT_NE(transcript[0].find(folder), std::string::npos);
    EXPECT_NE(transcript[0].find(left.KeyPath), std::string::npos);
    // After Yes both leftovers are gone: the key in its 64-bit view and the folder.
    EXPECT_FALSE(m.keyExists(HKEY_LOCAL_MACHINE, kUninstallPath + "Kedr", true));
    EXPECT_FALSE(m.fileExists(folder));

    // A restore point, then both backups, which give everything back.
    systemrestore::TNVLXSystemRestore restore;
    // Exactly one restore point was made before the removal.
    restore.ListRestorePoints();
    EXPECT_EQ(restore.Count(), 1);
    // Two backup files: one for the registry key and one archive of the folder.
    std::vector<std::string> backups = m.backupFiles();
    ASSERT_EQ(backups.size(), 2u);
    for (const std::string& name : backups)
        EXPECT_TRUE(backup::RestoreBackupFile(common::GetBackupFolder() + "\\" + name)) << name;
    EXPECT_TRUE(m.keyExists(HKEY_LOCAL_MACHINE, kUninstallPath + "Kedr\\Sub", true));
    EXPECT_EQ(m.readFile(folder + "\\settings.ini"), "[a]\r\nb=1\r\n");
    EXPECT_EQ(m.readFile(folder + "\\data\\notes 😀.txt"), "notes");
}

TEST(UninstallLeftovers, NothingGoesWhenABackupFailsOrTheUserSaysNo) {
    UninstallTestMachine m(false);
    const std::string folder = "C:\\Program Files\\Pine";
    m.writeFile(folder + "\\pine.dat", "pine");
    m.program(HKEY_LOCAL_MACHINE, "Pine", "Pine");
    const TLeftovers left = FindLeftovers(Row(HKEY_LOCAL_MACHINE, "Pine"), folder, {});
    ASSERT_FALSE(left.Folder.empty());

    // With No pressed OfferLeftovers returns false and deletes nothing.
    m.prompts().Press(PromptButton::No);
    EXPECT_FALSE(OfferLeftovers("Pine", left));
    EXPECT_TRUE(m.fileExists(folder + "\\pine.dat"));

    // The backup folder on a drive that does not exist: no backup, nothing deleted.
    m.setString(HKEY_CURRENT_USER, "Software\\Nordavin\\Lumivex\\Options", "backup_folder",
                "Q:\\Backups");
    TLeftoverReport report;
    // BackupFailed with the file and key still there shows nothing is removed unless its backup
    // succeeded first.
    EXPECT_EQ(RemoveLeftovers(left, report), TLeftoverResult::BackupFailed);
    EXPECT_TRUE(m.fileExists(folder + "\\pine.dat"));
    EXPECT_TRUE(m.keyExists(HKEY_LOCAL_MACHINE, kUninstallPath + "Pine"));
}

} // namespace
} // namespace lx::manager
