// Restoring and deleting backup files on the registry backups page.

#include "Common/PromptService.h"
#include "Common/SharedAppFolder.h"
#include "backup/BackupFile.h"
#include "backup_page_fixture.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <future>

namespace lx::backup::ui::test {
namespace {

using common::PromptButton;
using common::PromptButtons;
using common::PromptIcon;
using common::PromptRecord;

// The HKCU key each test fills, backs up, deletes and expects a restore to bring back.
constexpr const char* kSaved = "Software\\Saved";
// Error messages may go on to name a file, so one test matches this text only as a prefix.
constexpr const char* kFailed =
    "An error has occurred while trying to access registry backup files";

// A confirmed restore imports the stored registry text, removes the backup from the folder,
// refills the list, and asks exactly one question.
TEST_F(BackupPageTest, RestoresARegistryBackupOnceAndRemovesIt) {
    SetString(kSaved, "Path", "C:\\Program Files\\Saved\\saved.exe");
    SetString(kSaved, "Mode", "fast");
    // The exported text is written in stored form, as a real backup would be. LXB_2.bcr is only a
    // second row.
    WriteBackup("LXB_1.bck", ToStoredForm(ExportText(kSaved)));
    WriteBackup("LXB_2.bcr");
    // The key is deleted so that only the restore can bring its values back.
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kSaved), ERROR_SUCCESS);
    ASSERT_FALSE(GetString(kSaved, "Path"));

    TframeRestoreBackup& page = OpenPage();
    Select(page, "LXB_1.bck");
    // The answer is queued before the click that raises the question.
    prompts_->Press(PromptButton::Yes);
    page.btnRestore->click();
    // The restore runs in the background. WaitIdle pumps events until Busy turns false.
    ASSERT_TRUE(WaitIdle(page));

    EXPECT_EQ(GetString(kSaved, "Path"), "C:\\Program Files\\Saved\\saved.exe");
    EXPECT_EQ(GetString(kSaved, "Mode"), "fast");
    // Each backup can be restored once: gone from the folder and from the list.
    EXPECT_FALSE(ReadFile(PathOf("LXB_1.bck")));
    EXPECT_EQ(ShownNames(page), std::vector<std::string>{"LXB_2.bcr"});
    const auto transcript = prompts_->Transcript();
    ASSERT_EQ(transcript.size(), 1u);
    EXPECT_EQ(transcript[0].Message.Text, "Restore selected backup file?");
    EXPECT_EQ(transcript[0].Message.Caption, "Lumivex");
    EXPECT_EQ(transcript[0].Message.Icon, PromptIcon::Question);
    EXPECT_EQ(transcript[0].Message.Buttons, PromptButtons::YesNo);
    // The refilled list has no selection, so Restore is disabled and the page may be left.
    EXPECT_FALSE(page.btnRestore->isEnabled());
    EXPECT_TRUE(page.CanLeave());
}

// Two failures: an import refused at an unknown root, and a file deleted after the list was
// filled. Each shows the error after the question, and neither removes, rewrites or re-dates the
// backup.
TEST_F(BackupPageTest, AFailedRestoreSaysSoAndLeavesTheBackupAsItWas) {
    SetString(kSaved, "First", "kept");
    // An engine-made backup followed by a key line the import refuses.
    const std::string stored =
        ToStoredForm(ExportText(kSaved) + "\r\n[HKEY_NOWHERE\\Software\\Lost]\r\n\"x\"=\"y\"\r\n");
    WriteBackup("bad.bck", stored);
    // A fixed earlier write date makes any rewrite of the file show up as a changed date when the
    // folder is read again.
    SetWriteDate(PathOf("bad.bck"), 2025, 6, 1);
    WriteBackup("gone.bck", ToStoredForm(ExportText(kSaved)));
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kSaved), ERROR_SUCCESS);

    TframeRestoreBackup& page = OpenPage();
    const auto dateOf = [](const TframeRestoreBackup& shown, const std::string& name) {
        for (const backup::TBackupRow& row : shown.Rows())
            if (row.Path == name)
                return row.Date;
        return std::string("<not listed>");
    };
    const std::string date = dateOf(page, "bad.bck");
    // The row stays on the page, because the list is read only when the page opens.
    ASSERT_TRUE(DeleteFileA(PathOf("gone.bck").c_str())); // vanished since the list was filled

    for (const char* name : {"bad.bck", "gone.bck"}) {
        SCOPED_TRACE(name);
        // The transcript is cleared each round, so index 1 is always this round's error.
        prompts_->Clear();
        Select(page, name);
        prompts_->Press(PromptButton::Yes);
        page.RestoreClick();
        ASSERT_TRUE(WaitIdle(page));
        const auto transcript = prompts_->Transcript();
        ASSERT_EQ(transcript.size(), 2u);
        EXPECT_EQ(transcript[1].Message.Text, kFailed);
        EXPECT_EQ(transcript[1].Message.Caption, "Nordavin Lumivex");
        EXPECT_EQ(transcript[1].Message.Icon, PromptIcon::Error);
        EXPECT_FALSE(page.Busy());
    }
    // Byte for byte, and it does not look like a newer backup either.
    EXPECT_EQ(ReadFile(PathOf("bad.bck")), stored);
    // A failed restore does not refill the list, so "gone.bck" is still shown until the page is
    // reopened.
    EXPECT_EQ(ShownNames(page), (std::vector<std::string>{"bad.bck", "gone.bck"}));
    TframeRestoreBackup& again = ReopenPage();
    // Only a new instance reads the folder again and drops the deleted file.
    EXPECT_EQ(ShownNames(again), std::vector<std::string>{"bad.bck"});
    // The unchanged date shows the failed restore left the file's write time alone.
    EXPECT_EQ(dateOf(again, "bad.bck"), date);
    // What the import wrote before the bad line stays written.
    EXPECT_EQ(GetString(kSaved, "First"), "kept");
}

// A .bcr archive restores each file to its recorded path, the changed one and the deleted one
// alike. The archive is then removed, and no message follows the question.
TEST_F(BackupPageTest, RestoresAnArchiveToThePathsItsFilesCameFrom) {
    ASSERT_TRUE(CreateDirectoryA("C:\\Data", nullptr));
    WriteFile("C:\\Data\\app.ini", "[app]\r\nmode=original\r\n");
    WriteFile("C:\\Data\\other.ini", "other");
    TNVLXBackupFile archive;
    ASSERT_TRUE(archive.Backup({"C:\\Data\\app.ini", "C:\\Data\\other.ini"}, PathOf("LXB_7.bcr")));
    WriteFile("C:\\Data\\app.ini", "changed since");
    ASSERT_TRUE(DeleteFileA("C:\\Data\\other.ini"));

    TframeRestoreBackup& page = OpenPage();
    Select(page, "LXB_7.bcr");
    prompts_->Press(PromptButton::Yes);
    page.RestoreClick();
    ASSERT_TRUE(WaitIdle(page));

    EXPECT_EQ(ReadFile("C:\\Data\\app.ini"), "[app]\r\nmode=original\r\n");
    EXPECT_EQ(ReadFile("C:\\Data\\other.ini"), "other");
    EXPECT_FALSE(ReadFile(PathOf("LXB_7.bcr")));
    EXPECT_TRUE(page.Rows().empty());
    EXPECT_EQ(prompts_->MessageTexts(), std::vector<std::string>{"Restore selected backup file?"});
}

// The registry backup is read, never rewritten, while it is restored: a backup the page cannot
// write to (here a read-only file) restores as well as any other, and stays as it was.
TEST_F(BackupPageTest, ARegistryBackupIsRestoredWithoutRewritingIt) {
    SetString(kSaved, "Path", "C:\\saved.exe");
    const std::string stored = ToStoredForm(ExportText(kSaved));
    WriteBackup("LXB_3.bck", stored);
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kSaved), ERROR_SUCCESS);
    // MachineHostPath gives the host-side path of the backup. Dropping the owner write bit there
    // makes the file read-only to the page.
    const auto host = common::MachineHostPath(PathOf("LXB_3.bck"));
    ASSERT_TRUE(host);
    std::filesystem::permissions(*host, std::filesystem::perms::owner_read |
                                            std::filesystem::perms::group_read);

    TframeRestoreBackup& page = OpenPage();
    Select(page, "LXB_3.bck");
    prompts_->Press(PromptButton::Yes);
    page.RestoreClick();
    ASSERT_TRUE(WaitIdle(page));
    EXPECT_EQ(GetString(kSaved, "Path"), "C:\\saved.exe");
    EXPECT_EQ(prompts_->MessageTexts(), std::vector<std::string>{"Restore selected backup file?"});
    // Whether the restore removed the file is not checked. If it is still there, it must be
    // unchanged.
    if (const auto left = ReadFile(PathOf("LXB_3.bck")))
        EXPECT_EQ(*left, stored);
}

// An entry whose folder cannot be made (its drive does not exist) is not restored: the restore
// failed, the user reads which file, and the archive stays for another try.
TEST_F(BackupPageTest, AnArchiveThatCannotWriteEveryFileFailsAndStays) {
    ASSERT_TRUE(CreateDirectoryA("C:\\Data", nullptr));
    WriteFile("C:\\Data\\app.ini", "[app]\r\nmode=original\r\n");
    WriteFile("C:\\Data\\gone.ini", "on a drive that went away");
    TNVLXBackupFile archive;
    ASSERT_TRUE(archive.Backup({"C:\\Data\\app.ini", "C:\\Data\\gone.ini"}, PathOf("LXB_9.bcr")));
    // The second entry now names a drive the machine does not have.
    auto bytes = *ReadFile(PathOf("LXB_9.bcr"));
    // The archive records the path in lower case. Changing 'c' to 'q' keeps the length, so nothing
    // else in the archive shifts, and the entry now names drive Q:.
    const std::size_t at = bytes.find("c:\\data\\gone.ini");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'q';
    WriteBackup("LXB_9.bcr", bytes);
    WriteFile("C:\\Data\\app.ini", "changed since");

    TframeRestoreBackup& page = OpenPage();
    Select(page, "LXB_9.bcr");
    prompts_->Press(PromptButton::Yes);
    page.RestoreClick();
    ASSERT_TRUE(WaitIdle(page));

    // The entry that could be written is still restored, although the other entry fails.
    EXPECT_EQ(ReadFile("C:\\Data\\app.ini"), "[app]\r\nmode=original\r\n");
    const auto texts = prompts_->MessageTexts();
    ASSERT_EQ(texts.size(), 2u);
    // The message starts with kFailed and then names the entry that could not be written.
    EXPECT_EQ(texts[1].rfind(kFailed, 0), 0u) << texts[1];
    EXPECT_NE(texts[1].find("q:\\data\\gone.ini"), std::string::npos) << texts[1];
    // A restore with any failed entry leaves the archive byte for byte in place and still listed.
    EXPECT_EQ(ReadFile(PathOf("LXB_9.bcr")), bytes);
    EXPECT_EQ(ShownNames(page), std::vector<std::string>{"LXB_9.bcr"});
}

// A .bcr that is no archive gets its own error text in place of kFailed. The file is neither
// changed nor removed.
TEST_F(BackupPageTest, ADamagedArchiveShowsTheArchiveErrorAndStays) {
    const std::string garbage = "this is not an archive at all";
    WriteBackup("LXB_8.bcr", garbage);
    TframeRestoreBackup& page = OpenPage();
    Select(page, "LXB_8.bcr");
    prompts_->Press(PromptButton::Yes);
    page.RestoreClick();
    ASSERT_TRUE(WaitIdle(page));

    const auto transcript = prompts_->Transcript();
    ASSERT_EQ(transcript.size(), 2u);
    EXPECT_EQ(transcript[1].Message.Text, "Cannot read archive");
    EXPECT_EQ(transcript[1].Message.Icon, PromptIcon::Error);
    EXPECT_EQ(ReadFile(PathOf("LXB_8.bcr")), garbage);
    EXPECT_EQ(ShownNames(page), std::vector<std::string>{"LXB_8.bcr"});
}

// Each step checks the full prompt transcript, its text, caption, icon and buttons, then clears it
// for the next step.
TEST_F(BackupPageTest, RestoreAndDeleteAskAndCheckInTheirOrder) {
    struct Expected {
        std::string text;
        std::string caption;
        PromptIcon icon;
        PromptButtons buttons;
    };
    const auto check = [&](const std::vector<Expected>& expected) {
        const auto transcript = prompts_->Transcript();
        ASSERT_EQ(transcript.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].text);
            EXPECT_EQ(transcript[i].Message.Text, expected[i].text);
            EXPECT_EQ(transcript[i].Message.Caption, expected[i].caption);
            EXPECT_EQ(transcript[i].Message.Icon, expected[i].icon);
            EXPECT_EQ(transcript[i].Message.Buttons, expected[i].buttons);
        }
        prompts_->Clear();
    };
    const std::string app = "Nordavin Lumivex";

    // An empty folder.
    TframeRestoreBackup* page = &OpenPage();
    // With no rows, both buttons report at once and ask nothing.
    page->RestoreClick();
    page->DeleteClick();
    check({{"Nothing to restore", app, PromptIcon::Information, PromptButtons::Ok},
           {"Nothing to delete", app, PromptIcon::Information, PromptButtons::Ok}});

    // Rows, none selected: the restore asks first and only then finds no selection.
    WriteBackup("LXB_1.bck");
    WriteBackup("LXB_2.bcr");
    // A new page instance is needed to list the files just written.
    page = &ReopenPage();
    prompts_->Press(PromptButton::Yes);
    // A Yes with no selection leads to the selection error only after the question. A No ends the
    // restore silently, and Delete without a selection errs without asking.
    page->RestoreClick();
    prompts_->Press(PromptButton::No);
    page->RestoreClick();
    page->DeleteClick();
    const Expected question{"Restore selected backup file?", "Lumivex", PromptIcon::Question,
                            PromptButtons::YesNo};
    check({question,
           {"Please select which backup file you wish to restore first", app, PromptIcon::Error,
            PromptButtons::Ok},
           question,
           {"Please select the backup file you wish to delete first", app, PromptIcon::Error,
            PromptButtons::Ok}});

    // Delete: No keeps the file, Yes deletes it and the list is filled again.
    const Expected confirm{"OK to delete this backup file?", "Delete?", PromptIcon::Question,
                           PromptButtons::YesNo};
    Select(*page, "LXB_1.bck");
    prompts_->Press(PromptButton::No);
    // No keeps the file and the list as they are.
    page->DeleteClick();
    check({confirm});
    EXPECT_TRUE(ReadFile(PathOf("LXB_1.bck")));
    prompts_->Press(PromptButton::Yes);
    page->DeleteClick();
    check({confirm});
    EXPECT_FALSE(ReadFile(PathOf("LXB_1.bck")));
    EXPECT_EQ(ShownNames(*page), std::vector<std::string>{"LXB_2.bcr"});
    // After the refill no row is selected, so Delete is disabled again.
    EXPECT_FALSE(page->btnDelete->isEnabled());
    EXPECT_FALSE(page->Busy());
}

// While a restore runs, the page cannot be left, its buttons are disabled, a second click does
// nothing, and the event loop keeps running. Releasing the hook lets the restore finish and
// unlocks the page.
TEST_F(BackupPageTest, CannotBeLeftWhileARestoreRunsAndTheWindowKeepsResponding) {
    SetString(kSaved, "Path", "C:\\saved.exe");
    WriteBackup("LXB_1.bck", ToStoredForm(ExportText(kSaved)));
    TframeRestoreBackup& page = OpenPage();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // A shared_future is copyable, so the hook lambda can hold it. The restore work blocks in the
    // hook until release is set.
    page.BeforeRestoreWork = [released] { released.wait(); };
    Select(page, "LXB_1.bck");
    prompts_->Press(PromptButton::Yes);
    page.RestoreClick();

    // RestoreClick has returned while the work is still blocked, so the work runs off the UI
    // thread.
    ASSERT_TRUE(page.Busy());
    EXPECT_FALSE(page.CanLeave());
    EXPECT_FALSE(page.btnRestore->isEnabled());
    EXPECT_FALSE(page.btnDelete->isEnabled());
    // The event loop runs on while the restore waits.
    bool ticked = false;
    QTimer::singleShot(10, [&] { ticked = true; });
    // The timer fires only if the event loop keeps turning during the restore.
    EXPECT_TRUE(lx::ui::test::Pump(2000, [&] { return ticked; }));
    // Leaving is refused: the page stays the one shown.
    EXPECT_EQ(lx::ui::TNVLXActiveFrame::ShowPage(0), &page);
    EXPECT_EQ(lx::ui::TNVLXActiveFrame::CurrentPageIndex(), 8);
    // A second click does nothing while the first restore runs.
    page.RestoreClick();
    // Only the first click's question is in the transcript: the second click asked nothing.
    EXPECT_EQ(prompts_->Transcript().size(), 1u);

    release.set_value();
    // The restore finishes once the hook returns. WaitIdle then sees Busy turn false.
    ASSERT_TRUE(WaitIdle(page));
    EXPECT_TRUE(page.CanLeave());
    // The backup was restored and removed, so the refilled list is empty.
    EXPECT_TRUE(page.Rows().empty());
    // ShowPage(0) no longer returns this page, so leaving is now allowed.
    EXPECT_EQ(lx::ui::TNVLXActiveFrame::ShowPage(0), nullptr);
}

// Shows the page with four dated backups, one row selected, and saves an image of the main window.
// It only checks that an image was made and saved.
TEST_F(BackupPageTest, Screenshot) {
    const struct {
        const char* name;
        WORD month, day;
    } files[] = {{"LXB_20260314_101502.bck", 3, 14},
                 {"LXB_20260314_101502.bcr", 3, 14},
                 {"LXB_20260302_083011.bck", 3, 2},
                 {"LXB_20260302_083011.bcr", 3, 2}};
    for (const auto& f : files) {
        WriteBackup(f.name);
        SetWriteDate(PathOf(f.name), 2026, f.month, f.day);
    }
    TframeRestoreBackup& page = OpenPage();
    Select(page, "LXB_20260314_101502.bck");
    session_->Main().show();
    // The event loop runs briefly so the shown window is laid out and painted before the picture
    // is taken.
    lx::ui::test::Pump(300);
    // LUMIVEX_BINARY_DIR is defined at build time. mkpath creates the screenshots folder if it is
    // missing.
    const QString dir = QString(LUMIVEX_BINARY_DIR) + "/screenshots";
    QDir().mkpath(dir);
    const QImage shot = session_->Main().Picture();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(dir + "/backups.png"));
}

} // namespace
} // namespace lx::backup::ui::test
