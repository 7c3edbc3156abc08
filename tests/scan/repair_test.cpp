#include "Common/QueuedDispatcher.h"
#include "Common/ScanState.h"
#include "Common/SharedAppFolder.h"
#include "Common/StatKeys.h"
#include "RepairTestMachine.h"
#include "SystemRestore/LXSystemRestore.h"
#include "backup/RegistryImport.h"
#include "scan/Repair.h"

#include <gtest/gtest.h>

namespace lx::scan {
namespace {

using common::PromptButton;
using common::ScanProblems;
using test::RepairTestMachine;

constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kVendor = "Software\\Vendor\\Tool";

class RecordingProgress final : public TRepairProgress {
public:
    void BeginRepair(int overallMax) override {
        events.push_back("begin " + std::to_string(overallMax));
    }
    void SetTitle(const std::string& title) override { events.push_back(title); }
    void SetOverall(int position, int sectionMax) override {
        events.push_back("overall " + std::to_string(position) + " of " +
                         std::to_string(sectionMax));
    }
    void SetSectionPosition(int index) override {
        events.push_back("item " + std::to_string(index));
    }
    void EndRepair(const TRepairTally&) override {
        events.push_back("end, " + std::to_string(ScanProblems().Count()) + " problems left");
    }
    std::vector<std::string> events;
};

int fixedCount() {
    return static_cast<int>(common::MachineStatFile().StatReadInt(common::LUMIVEX_MAIN_SECTION,
                                                                  common::FIXED_ERRORS_COUNT, 0));
}

int restorePoints() {
    systemrestore::TNVLXSystemRestore client;
    try {
        client.ListRestorePoints();
    } catch (...) {
        return -1;
    }
    return client.Count();
}

// The planted registry of the main repair scenario, built the same way each time it is needed.
void plant(RepairTestMachine& m) {
    m.setString(HKEY_CURRENT_USER, kRun, "Gone", "C:\\gone.exe");
    m.setString(HKEY_CURRENT_USER, kRun, "AlsoGone", "C:\\also.exe");
    m.setString(HKEY_CURRENT_USER, kRun, "Kept", "C:\\kept.exe");
    m.setString(HKEY_CURRENT_USER, "Software\\Unnamed", "", "C:\\x.hlp");
    m.setString(HKEY_CURRENT_USER, "Software\\Unnamed\\Child", "v", "1");
    m.setString(HKEY_CURRENT_USER, "Software\\Literal", "Default", "C:\\d.exe");
    m.setString(HKEY_CURRENT_USER, "Software\\Literal", "Other", "stays");
    m.setString(HKEY_CURRENT_USER, "Software\\Owner", "Icon", "C:\\i.ico");
    m.setString(HKEY_CURRENT_USER, "Software\\Alternate\\Sub", "a", "b");
    m.setString(HKEY_LOCAL_MACHINE, kVendor, "Path", "C:\\native.exe", true);
    m.setString(HKEY_LOCAL_MACHINE, kVendor, "Path", "C:\\wow.exe", false);
    m.setString(HKEY_CURRENT_USER, "Software\\Unticked", "Path", "C:\\u.exe");
}

void addPlantedProblems() {
    const std::string run = std::string("HKEY_CURRENT_USER\\") + kRun;
    RepairTestMachine::addValue(8, run, "Gone");
    RepairTestMachine::addValue(8, run, "AlsoGone");
    RepairTestMachine::addValue(6, "HKEY_CURRENT_USER\\Software\\Unnamed", "");
    RepairTestMachine::addValue(6, "HKEY_CURRENT_USER\\Software\\Literal", "Default");
    RepairTestMachine::addValue(9, "HKEY_CURRENT_USER\\Software\\Owner", "Icon", false, false,
                                "HKEY_CURRENT_USER\\Software\\Alternate");
    RepairTestMachine::addValue(3, std::string("HKEY_LOCAL_MACHINE\\") + kVendor, "Path", true);
    RepairTestMachine::addValue(3, "HKEY_CURRENT_USER\\Software\\Unticked", "Path", false, true);
}

TEST(Repair, DeletesSelectedProblemsInTheirViewAfterBackingThemUp) {
    RepairTestMachine m;
    plant(m);
    addPlantedProblems();
    m.prompts().Press(PromptButton::Yes);
    RecordingProgress progress;
    TRepairSettings settings;
    settings.OverallMax = 16;
    settings.Progress = &progress;
    TNVLXRepair repair(settings);
    ASSERT_EQ(repair.FixErrors(), TRepairOutcome::Started);
    repair.Wait();

    EXPECT_EQ(m.prompts().MessageTexts(), std::vector<std::string>{kFixConfirmText});
    EXPECT_TRUE(repair.RestorePointCreated());
    EXPECT_EQ(restorePoints(), 1);

    // Two values of one key: both gone, the rest of the key stays.
    EXPECT_FALSE(m.valueExists(HKEY_CURRENT_USER, kRun, "Gone"));
    EXPECT_FALSE(m.valueExists(HKEY_CURRENT_USER, kRun, "AlsoGone"));
    EXPECT_TRUE(m.valueExists(HKEY_CURRENT_USER, kRun, "Kept"));
    // An unnamed value takes its whole key; a value really named "Default" only itself.
    EXPECT_FALSE(m.keyExists(HKEY_CURRENT_USER, "Software\\Unnamed"));
    EXPECT_FALSE(m.valueExists(HKEY_CURRENT_USER, "Software\\Literal", "Default"));
    EXPECT_TRUE(m.valueExists(HKEY_CURRENT_USER, "Software\\Literal", "Other"));
    // The alternate key goes, not the key of the key path.
    EXPECT_FALSE(m.keyExists(HKEY_CURRENT_USER, "Software\\Alternate"));
    EXPECT_TRUE(m.valueExists(HKEY_CURRENT_USER, "Software\\Owner", "Icon"));
    // The 64-bit view's value goes; the 32-bit view's value of the same name stays.
    EXPECT_FALSE(m.valueExists(HKEY_LOCAL_MACHINE, kVendor, "Path", true));
    EXPECT_TRUE(m.valueExists(HKEY_LOCAL_MACHINE, kVendor, "Path", false));
    // Unticked problems are left alone.
    EXPECT_TRUE(m.valueExists(HKEY_CURRENT_USER, "Software\\Unticked", "Path"));
    // Raised once per deletion that worked: four values and the two key trees.
    EXPECT_EQ(fixedCount(), 6);
    EXPECT_EQ(repair.Tally().Fixed, 6);
    EXPECT_TRUE(repair.Tally().AllFixed());

    EXPECT_EQ(
        progress.events,
        (std::vector<std::string>{
            "begin 16", "Fixing error for section \"Startup Programs\"", "overall 0 of 2", "item 0",
            "item 1", "Fixing error for section \"Help and Resources\"", "overall 1 of 2", "item 2",
            "item 3", "Fixing error for section \"Add/Remove Programs\"", "overall 2 of 1",
            "item 4", "Fixing error for section \"Software Location\"", "overall 3 of 2", "item 5",
            "item 6", "end, 0 problems left"}));

    // Only the registry backup was needed; importing it brings every deleted value back.
    const std::vector<std::string> files = m.backupFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].substr(files[0].size() - 4), ".bck");
    ASSERT_EQ(backup::ImportBackupFile(repair.RegistryBackupPath()), ERROR_SUCCESS);
    EXPECT_TRUE(m.valueExists(HKEY_CURRENT_USER, kRun, "Gone"));
    EXPECT_TRUE(m.valueExists(HKEY_CURRENT_USER, kRun, "AlsoGone"));
    EXPECT_TRUE(m.valueExists(HKEY_CURRENT_USER, "Software\\Unnamed\\Child", "v"));
    EXPECT_TRUE(m.valueExists(HKEY_CURRENT_USER, "Software\\Literal", "Default"));
    EXPECT_TRUE(m.valueExists(HKEY_CURRENT_USER, "Software\\Alternate\\Sub", "a"));
    EXPECT_TRUE(m.valueExists(HKEY_LOCAL_MACHINE, kVendor, "Path", true));
}

TEST(Repair, ARegistryThatCannotChangeGetsNoRestorePointAndNoBackup) {
    RepairTestMachine m;
    plant(m);
    addPlantedProblems();
    const std::vector<std::string> filesBefore = m.backupFiles();
    platform::Registry::current()->setReadOnly(true);
    TNVLXRepair repair(TRepairSettings{});
    EXPECT_EQ(repair.FixErrors(), TRepairOutcome::ReadOnly);
    EXPECT_EQ(m.prompts().MessageTexts(), std::vector<std::string>{kRegistryReadOnlyText});
    EXPECT_EQ(restorePoints(), 0);
    EXPECT_EQ(m.backupFiles(), filesBefore);
    platform::Registry::current()->setReadOnly(false);
}

TEST(Repair, CountsOnlyWhatIsReallyRemoved) {
    RepairTestMachine m;
    m.setString(HKEY_CURRENT_USER, "Software\\Open", "v", "C:\\gone.exe");
    m.setString(HKEY_CURRENT_USER, "Software\\Locked", "v", "C:\\gone.exe");
    m.setString(HKEY_CURRENT_USER, "Software\\LockedKey", "", "C:\\gone.exe");
    {
        // Keys whose grant allows no deletion, as a hive's "#access" line makes them.
        platform::Registry& registry = *platform::Registry::current();
        auto lock = registry.lockForWriting();
        platform::RegKey* software = registry.currentUserKey().findSubKey("Software");
        software->findSubKey("Locked")->grantedAccess = KEY_READ;
        software->findSubKey("LockedKey")->grantedAccess = KEY_READ;
    }
    RepairTestMachine::addValue(8, "HKEY_CURRENT_USER\\Software\\Open", "v");
    RepairTestMachine::addValue(8, "HKEY_CURRENT_USER\\Software\\Locked", "v");
    RepairTestMachine::addValue(8, "HKEY_CURRENT_USER\\Software\\LockedKey", "");
    m.prompts().Press(PromptButton::Yes);
    TNVLXRepair repair(TRepairSettings{});
    ASSERT_EQ(repair.FixErrors(), TRepairOutcome::Started);
    repair.Wait();
    EXPECT_FALSE(m.valueExists(HKEY_CURRENT_USER, "Software\\Open", "v"));
    EXPECT_TRUE(m.valueExists(HKEY_CURRENT_USER, "Software\\Locked", "v"));
    EXPECT_TRUE(m.keyExists(HKEY_CURRENT_USER, "Software\\LockedKey"));
    EXPECT_EQ(repair.Tally().Fixed, 1);
}

TEST(Repair, StopsBeforeAnyChangeWhenTheUserSaysNo) {
    struct Case {
        const char* name;
        const char* facts;
        std::vector<PromptButton> answers;
        TRepairOutcome outcome;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"confirmation declined",
         "",
         {PromptButton::No},
         TRepairOutcome::Declined,
         {kFixConfirmText}},
        {"no answer takes the default No", "", {}, TRepairOutcome::Declined, {kFixConfirmText}},
        {"restore point refused, user stops",
         "systemRestore=0\n",
         {PromptButton::Yes, PromptButton::No},
         TRepairOutcome::RestorePointDeclined,
         {kFixConfirmText, kRestorePointFailedText}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RepairTestMachine m(true, c.facts);
        plant(m);
        addPlantedProblems();
        for (PromptButton b : c.answers)
            m.prompts().Press(b);
        TNVLXRepair repair({});
        EXPECT_EQ(repair.FixErrors(), c.outcome);
        EXPECT_EQ(m.prompts().MessageTexts(), c.asked);
        EXPECT_TRUE(m.valueExists(HKEY_CURRENT_USER, kRun, "Gone"));
        EXPECT_TRUE(m.keyExists(HKEY_CURRENT_USER, "Software\\Unnamed"));
        EXPECT_TRUE(m.backupFiles().empty());
        EXPECT_EQ(fixedCount(), 0);
    }
}

TEST(Repair, GoesOnWithoutRestorePointWhenTheUserSaysYes) {
    RepairTestMachine m(true, "systemRestore=0\n");
    plant(m);
    addPlantedProblems();
    m.prompts().Press(PromptButton::Yes);
    m.prompts().Press(PromptButton::Yes);
    TNVLXRepair repair({});
    ASSERT_EQ(repair.FixErrors(), TRepairOutcome::Started);
    repair.Wait();
    EXPECT_FALSE(repair.RestorePointCreated());
    EXPECT_FALSE(m.valueExists(HKEY_CURRENT_USER, kRun, "Gone"));
    EXPECT_EQ(m.backupFiles().size(), 1u);
}

TEST(Repair, NothingSelectedIsReported) {
    RepairTestMachine m;
    plant(m);
    RepairTestMachine::addValue(8, std::string("HKEY_CURRENT_USER\\") + kRun, "Gone", false, true);
    m.prompts().Press(PromptButton::Yes);
    TNVLXRepair repair({});
    EXPECT_EQ(repair.FixErrors(), TRepairOutcome::NothingSelected);
    EXPECT_EQ(m.prompts().MessageTexts(),
              (std::vector<std::string>{kFixConfirmText, kNothingSelectedText}));
    EXPECT_EQ(restorePoints(), 0);
}

TEST(Repair, ConfigurationFilesAreOnlyArchived) {
    RepairTestMachine m;
    m.writeFile("C:\\windows\\win.ini", "[windows]\r\nload=C:\\missing.dll\r\n");
    RepairTestMachine::addConfigLine("C:\\windows\\win.ini", "load");
    m.prompts().Press(PromptButton::Yes);
    TNVLXRepair repair({});
    ASSERT_EQ(repair.FixErrors(), TRepairOutcome::Started);
    repair.Wait();
    const std::vector<std::string> files = m.backupFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].substr(files[0].size() - 4), ".bcr");
    EXPECT_EQ(m.readFile("C:\\windows\\win.ini"), "[windows]\r\nload=C:\\missing.dll\r\n");
    EXPECT_EQ(fixedCount(), 0);
}

TEST(Repair, AFailedBackupDeletesNothing) {
    struct Case {
        const char* name;
        std::string badKey; // a problem whose key cannot be exported, or empty
        std::string folderSetting;
        std::string firstError; // the message before the backup error; empty for none
    };
    const Case cases[] = {
        {"key that cannot be exported", "HKEY_NOWHERE\\Gone", "",
         "Error while exporting registry key HKEY_NOWHERE\\Gone (32-bit)"},
        {"backup folder on a missing drive", "", "Q:\\Backups", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RepairTestMachine m;
        plant(m);
        if (!c.folderSetting.empty())
            m.setString(HKEY_CURRENT_USER, "Software\\Nordavin\\Lumivex\\Options", "backup_folder",
                        c.folderSetting);
        addPlantedProblems();
        if (!c.badKey.empty())
            RepairTestMachine::addValue(1, c.badKey, "v");
        m.prompts().Press(PromptButton::Yes);
        TNVLXRepair repair({});
        ASSERT_EQ(repair.FixErrors(), TRepairOutcome::BackupFailed);
        const std::vector<std::string> texts = m.prompts().MessageTexts();
        ASSERT_FALSE(texts.empty());
        if (!c.firstError.empty())
            EXPECT_NE(std::find(texts.begin(), texts.end(), c.firstError), texts.end());
        EXPECT_EQ(texts.back(), "Error creating backup (\"" + repair.RegistryBackupPath() +
                                    "\") file, Please make sure that the Lumivex\r\nbackup folder "
                                    "exist and that you have full access to this folder");
        EXPECT_TRUE(m.valueExists(HKEY_CURRENT_USER, kRun, "Gone"));
        EXPECT_TRUE(m.valueExists(HKEY_LOCAL_MACHINE, kVendor, "Path", true));
        EXPECT_EQ(fixedCount(), 0);
    }
}

// Only deletions that worked count as fixed: a value whose key refuses the deletion stays, is
// not counted, and the end text says so instead of claiming success. A value two sections
// reported is fixed by the first deletion.
TEST(Repair, FixedCountsOnlyDeletionsThatWorked) {
    RepairTestMachine m;
    plant(m);
    m.setString(HKEY_CURRENT_USER, "Software\\Locked", "Path", "C:\\gone.exe");
    {
        auto& registry = *platform::Registry::current();
        auto lock = registry.lockForWriting();
        registry.currentUserKey().findSubKey("Software")->findSubKey("Locked")->grantedAccess =
            KEY_READ;
    }
    const std::string run = std::string("HKEY_CURRENT_USER\\") + kRun;
    RepairTestMachine::addValue(8, run, "Gone");
    RepairTestMachine::addValue(10, run, "Gone");
    RepairTestMachine::addValue(3, "HKEY_CURRENT_USER\\Software\\Locked", "Path");
    m.prompts().Press(PromptButton::Yes);
    RecordingProgress progress;
    TRepairSettings settings;
    settings.Progress = &progress;
    TNVLXRepair repair(settings);
    ASSERT_EQ(repair.FixErrors(), TRepairOutcome::Started);
    repair.Wait();
    EXPECT_EQ(repair.Tally().Fixed, 2);
    EXPECT_EQ(repair.Tally().Failed, 1);
    EXPECT_EQ(fixedCount(), 2);
    EXPECT_TRUE(m.valueExists(HKEY_CURRENT_USER, "Software\\Locked", "Path"));
    const std::string end = RepairEndText(repair.Tally());
    EXPECT_EQ(end.rfind("2 of 3 selected error(s) fixed. 1 could not be deleted.", 0), 0u) << end;
    EXPECT_EQ(end.find("successfully"), std::string::npos);
}

class FixedClock final : public common::LocalClock {
public:
    explicit FixedClock(common::LocalTime t) : t_(t) {}
    common::LocalTime Now() const override { return t_; }

private:
    common::LocalTime t_;
};

// Numbers without leading zeros make 11 January 12:03:04 and 1 November 1:23:04 read alike:
// the second repair's backup gets a suffix and the first stays restorable.
TEST(Repair, BackupsOfMomentsThatReadAlikeNeverReplaceEachOther) {
    RepairTestMachine m;
    plant(m);
    const FixedClock first(common::MakeLocalTime({2026, 1, 11, 12, 3, 4}));
    const FixedClock second(common::MakeLocalTime({2026, 11, 1, 1, 23, 4}));
    ASSERT_EQ(MakeBackupFileNames(first.Now()).Registry,
              MakeBackupFileNames(second.Now()).Registry);
    std::vector<std::string> paths;
    for (const auto& [clock, value] : {std::pair{&first, "Gone"}, std::pair{&second, "AlsoGone"}}) {
        common::ScanProblems().Clear();
        RepairTestMachine::addValue(8, std::string("HKEY_CURRENT_USER\\") + kRun, value);
        m.prompts().Press(PromptButton::Yes);
        TRepairSettings settings;
        settings.Clock = clock;
        TNVLXRepair repair(settings);
        ASSERT_EQ(repair.FixErrors(), TRepairOutcome::Started);
        repair.Wait();
        paths.push_back(repair.RegistryBackupPath());
    }
    EXPECT_EQ(m.backupFiles(),
              (std::vector<std::string>{"LXB_2026111_1234.bck", "LXB_2026111_1234_2.bck"}));
    // The second backup was taken after "Gone" went; only the first one still holds it.
    ASSERT_EQ(backup::ImportBackupFile(paths[1]), ERROR_SUCCESS);
    EXPECT_TRUE(m.valueExists(HKEY_CURRENT_USER, kRun, "AlsoGone"));
    EXPECT_FALSE(m.valueExists(HKEY_CURRENT_USER, kRun, "Gone"));
    ASSERT_EQ(backup::ImportBackupFile(paths[0]), ERROR_SUCCESS);
    EXPECT_TRUE(m.valueExists(HKEY_CURRENT_USER, kRun, "Gone"));
}

} // namespace
} // namespace lx::scan

namespace lx::scan {
namespace {

// The dialog is only touched on the user-interface thread, and waiting for the repair there
// keeps handling its calls instead of blocking them.
TEST(Repair, DialogCallsRunOnTheUserInterfaceThread) {
    RepairTestMachine m;
    plant(m);
    addPlantedProblems();
    m.prompts().Press(PromptButton::Yes);
    auto dispatcher = std::make_shared<common::QueuedDispatcher>();
    struct ThreadProgress final : TRepairProgress {
        std::vector<std::thread::id> threads;
        void BeginRepair(int) override { threads.push_back(std::this_thread::get_id()); }
        void SetTitle(const std::string&) override {
            threads.push_back(std::this_thread::get_id());
        }
        void SetOverall(int, int) override { threads.push_back(std::this_thread::get_id()); }
        void SetSectionPosition(int) override { threads.push_back(std::this_thread::get_id()); }
        void EndRepair(const TRepairTally&) override {
            threads.push_back(std::this_thread::get_id());
        }
    } progress;
    TRepairSettings settings;
    settings.Dispatcher = dispatcher;
    settings.Progress = &progress;
    TNVLXRepair repair(settings);
    ASSERT_EQ(repair.FixErrors(), TRepairOutcome::Started);
    repair.Wait();
    EXPECT_FALSE(repair.Running());
    ASSERT_FALSE(progress.threads.empty());
    for (std::thread::id id : progress.threads)
        EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_FALSE(m.valueExists(HKEY_CURRENT_USER, kRun, "Gone"));
}

} // namespace
} // namespace lx::scan
