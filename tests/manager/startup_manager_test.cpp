// The startup manager on small machines: what each phase lists in which view, the moves of
// disable and enable in both views, shortcuts and their collisions, remove with its backup, add.

#include "StartupFixture.h"
#include "backup/BackupFile.h"
#include "backup/RegistryImport.h"
#include "manager/StartupActions.h"
#include "manager/StartupInfo.h"
#include "platform/system/ShellLink.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

namespace lx::manager::test {
namespace {

const std::string kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kRunOnce = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const std::string kUserRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The EXPECT only records a timeout, and Records() is read either way, so a slow enumeration shows
// up as a failure plus whatever was gathered by then.
std::vector<file_reg_info> enumerate() {
    auto info = common::TNVLXRegistryCommon::Create<TNVLXStartupInfo>(false);
    EXPECT_TRUE(info->WaitFor(std::chrono::seconds(20)));
    return info->Records();
}

// "name|location|enabled|64|command" for each record, in order.
std::vector<std::string> rows(const std::vector<file_reg_info>& records) {
    std::vector<std::string> out;
    for (const auto& r : records)
        out.push_back(r.Name + "|" + r.Location + "|" + (r.Enabled ? "on" : "off") + "|" +
                      (r.IsRegistry ? (r.Wow64 ? "64" : "32") : "") + "|" + r.Command);
    return out;
}

// The match needs both the name and the view, and wow64 defaults to false, so find(records,
// "Tray") picks the 32-bit record. The pointer points into records and is valid only while that
// vector lives.
const file_reg_info* find(const std::vector<file_reg_info>& records, const std::string& name,
                          bool wow64 = false) {
    for (const auto& r : records)
        if (r.Name == name && r.Wow64 == wow64)
            return &r;
    return nullptr;
}

// The expected order is the 32-bit view's registry entries first, with RunOnce before Run, then
// the user's Run key, then disabled values. After those come the 64-bit view and then the startup
// folders. Commands lose their quotes and switches.
TEST(StartupInfoTest, PhasesAndViewsInOrderOnWin64) {
    StartupMachine m(true);
    m.setString(HKEY_LOCAL_MACHINE, kRun, "Tray32",
                "\"C:\\Program Files (x86)\\Demo\\tray.exe\" /min");
    m.setString(HKEY_LOCAL_MACHINE, kRun, "Tray64", "C:\\Program Files\\Demo\\tray64.exe -q", true);
    m.setString(HKEY_LOCAL_MACHINE, kRunOnce, "Once", "C:\\setup.exe");
    // A value under Run\Disabled is listed as off, but its Location is still the Run key it came
    // from.
    m.setString(HKEY_LOCAL_MACHINE, kRun + "\\Disabled", "Old32", "C:\\old.exe");
    m.setString(HKEY_CURRENT_USER, kUserRun, "Notes", "C:\\notes.exe");
    // Below Run: not a start-up entry, and never listed.
    m.setString(HKEY_LOCAL_MACHINE, kRun + "\\Deeper", "Hidden", "C:\\hidden.exe");
    const StartupFolders folders = CurrentStartupFolders();
    m.shortcut(folders.CommonStartup + "\\Common Tray.lnk", "C:\\Demo\\common.exe");
    m.shortcut(folders.UserStartup + "\\Mine.lnk", "C:\\Demo\\mine.exe");
    m.shortcut(folders.UserStartup + "\\Capital.LNK", "C:\\Demo\\capital.exe");
    m.write(folders.UserStartup + "\\readme.txt", "x");
    // A shortcut under DisabledRoot's CurUser folder is listed as a disabled entry of the user's
    // startup folder.
    m.shortcut(folders.DisabledRoot + "CurUser\\Parked.lnk", "C:\\Demo\\parked.exe");

    const auto got = rows(enumerate());
    const std::vector<std::string> expected = {
        "Once|Registry\\All Users\\Run|on|32|C:\\setup.exe",
        "Tray32|Registry\\All Users\\Run|on|32|C:\\Program Files (x86)\\Demo\\tray.exe",
        "Notes|Registry\\Current User\\Run|on|32|C:\\notes.exe",
        "Old32|Registry\\All Users\\Run|off|32|C:\\old.exe",
        // The user's key is one key in both views: listed once, in the default view.
        "Tray64|Registry\\All Users\\Run|on|64|C:\\Program Files\\Demo\\tray64.exe",
        "Common Tray|All Users Startup Folder|on||C:\\Demo\\common.exe",
        "Mine|Current User Startup Folder|on||C:\\Demo\\mine.exe",
        "Parked|Current User Startup Folder|off||C:\\Demo\\parked.exe",
    };
    EXPECT_EQ(got, expected);
}

// On a 32-bit machine there is only one view, so the Run value appears once and is marked 32.
TEST(StartupInfoTest, OneViewOnWin32) {
    StartupMachine m(false);
    m.setString(HKEY_LOCAL_MACHINE, kRun, "Tray", "C:\\tray.exe");
    const auto got = rows(enumerate());
    EXPECT_EQ(got, std::vector<std::string>{"Tray|Registry\\All Users\\Run|on|32|C:\\tray.exe"});
}

// The parameters lose their leading "/" or "-", and the file path loses its quotes and anything
// after the first space outside them.
TEST(StartupInfoTest, FilePathAndParametersOfCommands) {
    const struct {
        const char* command;
        const char* file;
        const char* parameters;
    } cases[] = {
        {"C:\\tray.exe /min", "C:\\tray.exe", "min"},
        {"C:\\tray.exe -silent", "C:\\tray.exe", "silent"},
        {"\"C:\\tray.exe\"", "C:\\tray.exe", ""},
        {"C:\\tray.exe", "C:\\tray.exe", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StartupFilePath(c.command), c.file) << c.command;
        EXPECT_EQ(StartupParameters(c.command), c.parameters) << c.command;
    }
}

// The pattern matches the extension without regard to case, needs it at the very end, and treats
// the dot literally.
TEST(StartupInfoTest, WildcardMatcher) {
    TNVLXRegExp lnk;
    lnk.Add("*.lnk");
    EXPECT_TRUE(lnk.Match("C:\\x\\Tray.lnk"));
    EXPECT_TRUE(lnk.Match("C:\\x\\Tray.LNK"));
    EXPECT_FALSE(lnk.Match("C:\\x\\Tray.lnk.txt"));
    EXPECT_FALSE(lnk.Match("C:\\x\\Traylnk"));
}

// Disabling and enabling again gives the value back as it was, quotes and switch included, in
// the view it came from; the other view is untouched.
TEST(StartupActionsTest, RegistryRoundTripInBothViews) {
    StartupMachine m(true);
    const std::string quoted = "\"C:\\Program Files\\Demo\\tray.exe\" /min";
    // A value with the same name in the 32-bit view proves that disabling and enabling touch only
    // the view that r came from.
    m.setString(HKEY_LOCAL_MACHINE, kRun, "Tray", quoted, true);
    m.setString(HKEY_LOCAL_MACHINE, kRun, "Tray", "C:\\tray32.exe", false);
    const StartupFolders folders = CurrentStartupFolders();
    auto records = enumerate();
    // The listed command is stripped, but the raw value keeps its quotes and /min, and the round
    // trip below checks that this raw text comes back whole.
    file_reg_info r = *find(records, "Tray", true);
    EXPECT_EQ(r.Command, "C:\\Program Files\\Demo\\tray.exe");

    // Disable rewrites r in place (its KeyPath and Enabled), and Enable reads those fields, so the
    // same r must be passed to both.
    ASSERT_TRUE(DisableStartupEntry(r, folders));
    EXPECT_EQ(r.KeyPath, kRun + "\\Disabled");
    EXPECT_FALSE(r.Enabled);
    EXPECT_EQ(m.getString(HKEY_LOCAL_MACHINE, kRun, "Tray", true), "<none>");
    EXPECT_EQ(m.getString(HKEY_LOCAL_MACHINE, kRun + "\\Disabled", "Tray", true), quoted);
    EXPECT_EQ(m.getString(HKEY_LOCAL_MACHINE, kRun, "Tray", false), "C:\\tray32.exe");
    const auto* listed = find(enumerate(), "Tray", true);
    ASSERT_TRUE(listed);
    EXPECT_FALSE(listed->Enabled);

    ASSERT_TRUE(EnableStartupEntry(r, folders));
    EXPECT_EQ(r.KeyPath, kRun);
    EXPECT_EQ(m.getString(HKEY_LOCAL_MACHINE, kRun, "Tray", true), quoted);
    EXPECT_EQ(m.getString(HKEY_LOCAL_MACHINE, kRun + "\\Disabled", "Tray", true), "<none>");
}

// A disabled RunOnce value is moved under RunOnce\Disabled, but enumeration does not list it, so
// it drops out of the list.
TEST(StartupActionsTest, DisabledRunOnceEntryLeavesTheList) {
    StartupMachine m(false);
    m.setString(HKEY_LOCAL_MACHINE, kRunOnce, "Once", "C:\\setup.exe");
    auto records = enumerate();
    file_reg_info r = *find(records, "Once");
    ASSERT_TRUE(DisableStartupEntry(r, CurrentStartupFolders()));
    EXPECT_EQ(m.getString(HKEY_LOCAL_MACHINE, kRunOnce + "\\Disabled", "Once"), "C:\\setup.exe");
    EXPECT_EQ(find(enumerate(), "Once"), nullptr);
}

TEST(StartupActionsTest, ShortcutMovesAndNameCollisionStaysEnabled) {
    StartupMachine m(false);
    const StartupFolders folders = CurrentStartupFolders();
    m.shortcut(folders.CommonStartup + "\\Tray.lnk", "C:\\Demo\\tray.exe");
    m.shortcut(folders.CommonStartup + "\\Twin.lnk", "C:\\Demo\\new.exe");
    // A disabled shortcut with the same name already exists, so disabling the enabled Twin has
    // nowhere to go.
    m.shortcut(folders.DisabledRoot + "AllUsers\\Twin.lnk", "C:\\Demo\\old.exe");
    auto records = enumerate();

    file_reg_info tray = *find(records, "Tray");
    ASSERT_TRUE(DisableStartupEntry(tray, folders));
    EXPECT_EQ(tray.FilePath, folders.DisabledRoot + "AllUsers\\Tray.lnk");
    EXPECT_FALSE(m.exists(folders.CommonStartup + "\\Tray.lnk"));
    ASSERT_TRUE(EnableStartupEntry(tray, folders));
    EXPECT_TRUE(m.exists(folders.CommonStartup + "\\Tray.lnk"));

    // The disabled "Twin" is kept, and so is the enabled one: nothing moves.
    file_reg_info twin;
    // Two records share the name Twin and find() would return whichever comes first, so the loop
    // picks the enabled one explicitly.
    for (const auto& r : records)
        if (r.Name == "Twin" && r.Enabled)
            twin = r;
    // The collision makes Disable fail and leave the record enabled, with both files untouched.
    EXPECT_FALSE(DisableStartupEntry(twin, folders));
    EXPECT_TRUE(twin.Enabled);
    EXPECT_TRUE(m.exists(folders.CommonStartup + "\\Twin.lnk"));
    platform::ShellLink kept;
    // The parked copy still targets old.exe, which shows it was not overwritten by the enabled
    // one.
    ASSERT_EQ(kept.Load((folders.DisabledRoot + "AllUsers\\Twin.lnk").c_str()), S_OK);
    EXPECT_EQ(kept.Target(), "C:\\Demo\\old.exe");
}

TEST(StartupActionsTest, RemoveWritesABackupThatBringsTheValueBack) {
    StartupMachine m(true);
    // Quotes, a switch and non-ASCII characters in the command check that the backup keeps the
    // text exactly.
    const std::string command = "\"C:\\Program Files\\Demo\\агент 日本.exe\" /tray";
    m.setString(HKEY_LOCAL_MACHINE, kRun, "Agent", command, true);
    m.setString(HKEY_LOCAL_MACHINE, kRun, "Other", "C:\\other.exe", true);
    auto records = enumerate();
    file_reg_info r = *find(records, "Agent", true);
    std::string backup;
    // RemoveStartupEntry writes the backup file's path through the pointer, and a registry removal
    // gives a .bck file.
    ASSERT_EQ(RemoveStartupEntry(r, &backup), RemoveOutcome::Removed);
    EXPECT_EQ(m.getString(HKEY_LOCAL_MACHINE, kRun, "Agent", true), "<none>");
    ASSERT_TRUE(m.exists(backup));
    EXPECT_NE(backup.find(".bck"), std::string::npos);

    // The other value changes after the backup; bringing the backup back must not undo that.
    m.setString(HKEY_LOCAL_MACHINE, kRun, "Other", "C:\\changed.exe", true);
    ASSERT_EQ(backup::ImportBackupFile(backup), ERROR_SUCCESS);
    EXPECT_EQ(m.getString(HKEY_LOCAL_MACHINE, kRun, "Agent", true), command);
    // The 32-bit view stays empty, so the backup restores into the view the value came from.
    EXPECT_EQ(m.getString(HKEY_LOCAL_MACHINE, kRun, "Agent", false), "<none>");
    EXPECT_EQ(m.getString(HKEY_LOCAL_MACHINE, kRun, "Other", true), "C:\\changed.exe");
}

TEST(StartupActionsTest, RemovedShortcutComesBackFromItsArchive) {
    StartupMachine m(false);
    const StartupFolders folders = CurrentStartupFolders();
    // The entry's name is the file name without .lnk, including the Cyrillic, CJK and emoji
    // characters.
    const std::string link = folders.UserStartup + "\\Заметки 日記 🚀.lnk";
    m.shortcut(link, "C:\\Demo\\notes.exe");
    std::ifstream in(m.host(link), std::ios::binary);
    // The shortcut's bytes are kept so that the restored file can be compared byte for byte.
    const std::string before((std::istreambuf_iterator<char>(in)), {});
    auto records = enumerate();
    file_reg_info r = *find(records, "Заметки 日記 🚀");
    std::string archive;
    ASSERT_EQ(RemoveStartupEntry(r, &archive), RemoveOutcome::Removed);
    EXPECT_TRUE(r.Removed);
    EXPECT_FALSE(m.exists(link));
    // A shortcut removal is archived as a .bcr file rather than the .bck used for registry values.
    EXPECT_NE(archive.find(".bcr"), std::string::npos);

    backup::TNVLXBackupFile restore;
    ASSERT_TRUE(restore.Restore(archive));
    std::ifstream back(m.host(link), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(back)), {}), before);
}

TEST(StartupActionsTest, AddRefusesAnExistingName) {
    StartupMachine m(true);
    m.setString(HKEY_CURRENT_USER, kUserRun, "Notes", "C:\\notes.exe");
    // With false the name is checked against the current user's Run key, where Notes already
    // exists, so nothing is written.
    EXPECT_EQ(AddStartupProgram("Notes", "C:\\other.exe", false), AddOutcome::Exists);
    EXPECT_EQ(m.getString(HKEY_CURRENT_USER, kUserRun, "Notes"), "C:\\notes.exe");
    // Writing Seed creates the 64-bit view's Run key, which the next add needs because that key is
    // opened and never made.
    m.setString(HKEY_LOCAL_MACHINE, kRun, "Seed", "C:\\seed.exe", true);
    // With true the new value goes into the machine's Run key in the 64-bit view only, as the two
    // reads below check.
    EXPECT_EQ(AddStartupProgram("Fresh", "C:\\fresh.exe", true), AddOutcome::Added);
    EXPECT_EQ(m.getString(HKEY_LOCAL_MACHINE, kRun, "Fresh", true), "C:\\fresh.exe");
    EXPECT_EQ(m.getString(HKEY_LOCAL_MACHINE, kRun, "Fresh", false), "<none>");
    // The key is opened, never made.
    EXPECT_EQ(AddStartupProgram("Fresh", "C:\\fresh.exe", true, false), AddOutcome::Failed);
}

} // namespace
} // namespace lx::manager::test
