// The settings page on a machine made in the test: what Apply writes for each tab, the checks
// that stop it, the scheduler it arms, damaged values, the log folder buttons.

#include "Common/SharedAppFolder.h"
#include "Common/StatKeys.h"
#include "scan/results/ScanResultsPages.h"
#include "scan/results/ScheduleScanResultFrame.h"
#include "settings_fixture.h"
#include "shell/ui/MainScheduler.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <fstream>

namespace lx::ui::test {
namespace {

namespace fs = std::filesystem;
using common::PromptButton;

TEST_F(SettingsTest, ApplyWritesOnlyTheTabShownAndLeavingDropsTheRest) {
    StartMain();
    TframeSettings& page = OpenPage();
    page.chkLog->click();
    page.chkTipoftheDay->setChecked(true); // hidden, saved like the others
    page.pgSettings->setCurrentIndex(kTabSchedule);
    page.chkEnableSchedule->click();
    page.rbDaily->click();
    page.txtDaily->setTime(QTime(14, 30));
    // Applied on the Schedule tab: the schedule is written, the General edits are not.
    page.ApplyClick();
    EXPECT_EQ(Stored(kSchedulerKey, "Enable"), "1");
    EXPECT_EQ(Stored(kSchedulerKey, "ScheduleType"), "2");
    EXPECT_EQ(Stored(kSchedulerKey, "Daily"), "14:30");
    EXPECT_EQ(Stored(kSchedulerKey, "TimeValue"), "14:30");
    EXPECT_EQ(Stored(kSchedulerKey, "ScanType"), "0");
    EXPECT_EQ(Stored(kOptionsKey, "EnableLogging"), std::nullopt);
    EXPECT_FALSE(page.btnApply->isEnabled());
    EXPECT_EQ(armed_, 1);

    // Now on General: only the general values.
    page.pgSettings->setCurrentIndex(kTabGeneral);
    page.rbScanandFixErrors->click();
    page.ApplyClick();
    EXPECT_EQ(Stored(kOptionsKey, "EnableLogging"), "1");
    EXPECT_EQ(Stored(kOptionsKey, "ShowTips"), "1");
    EXPECT_EQ(Stored(kSchedulerKey, "ScanType"), "0");

    // The Exclude List tab saves nothing and only re-arms.
    page.pgSettings->setCurrentIndex(kTabExcludeList);
    page.chkSysTrayNotifications->click();
    page.ApplyClick();
    EXPECT_EQ(Stored(kOptionsKey, "DisableSysTrayNotifications"), "0");
    EXPECT_EQ(armed_, 3);

    // Leaving drops what was not applied; the page comes back as stored.
    page.pgSettings->setCurrentIndex(kTabGeneral);
    page.chkLog->click();
    TframeSettings& again = ReopenPage();
    EXPECT_TRUE(again.chkLog->isChecked());
    EXPECT_TRUE(again.chkTipoftheDay->isChecked());
    EXPECT_TRUE(again.chkEnableSchedule->isChecked());
    EXPECT_TRUE(again.rbDaily->isChecked());
    EXPECT_EQ(again.txtDaily->time(), QTime(14, 30));
    EXPECT_TRUE(again.rbScanOnly->isChecked());
    EXPECT_EQ(again.pgSettings->currentIndex(), kTabGeneral);
}

TEST_F(SettingsTest, ApplyArmsTheMainWindowsSchedulerAndSwitchingOffStopsIt) {
    TfrmMain& main = StartMain();
    auto* page = dynamic_cast<TframeSettings*>(TNVLXActiveFrame::ShowPage(kSettingsPageIndex));
    ASSERT_NE(page, nullptr);
    page->pgSettings->setCurrentIndex(kTabSchedule);
    page->chkEnableSchedule->click();
    page->rbMinutes->click();
    page->spMinute->setValue(15);
    page->pgSchedule->setCurrentIndex(kTabScanOptions);
    page->lstRegScan->item(1)->setCheckState(Qt::Checked);
    page->lstRegScan->item(15)->setCheckState(Qt::Checked);
    page->ApplyClick();

    EXPECT_EQ(Stored(kSchedulerKey, "Minutes"), "15");
    EXPECT_EQ(Stored(kSchedulerKey, "ScheduleType"), "0");
    EXPECT_EQ(Stored(kSchedulerKey, "RegSections"),
              "\"Custom Controls\",\"System Settings Error\"");
    ASSERT_NE(main.Scheduler(), nullptr);
    EXPECT_TRUE(main.Scheduler()->Timer().Running());
    EXPECT_EQ(main.Scheduler()->Timer().Interval(), std::chrono::minutes(15));
    const common::StatFile stats = common::MachineStatFile();
    const std::string next =
        stats.StatReadText(common::LUMIVEX_MAIN_SECTION, common::NEXT_SCAN_TIME, "Never");
    EXPECT_NE(next, "Never");
    // The page's box follows the statistics file within its second.
    EXPECT_TRUE(Pump(2500, [&] { return page->txtNextRun->text().toStdString() == next; }));

    page->pgSchedule->setCurrentIndex(kTabInterval);
    page->chkEnableSchedule->click();
    page->ApplyClick();
    EXPECT_FALSE(KeyExists(kSchedulerKey));
    EXPECT_FALSE(main.Scheduler()->Timer().Running());
    EXPECT_EQ(stats.StatReadText(common::LUMIVEX_MAIN_SECTION, common::NEXT_SCAN_TIME, ""),
              "Never");
}

TEST_F(SettingsTest, ScheduleChecksStopSavingAtTheFirstFailure) {
    StartMain();
    struct Case {
        const char* what;
        std::function<void(TframeSettings&)> edit;
        const char* message;
        const char* writtenBefore; // a Scheduler value written before the check stopped
    };
    const Case cases[] = {
        {"minutes at 0",
         [](TframeSettings& p) {
             p.rbMinutes->setChecked(true);
             p.spMinute->setMinimum(0);
             p.spMinute->setValue(0);
         },
         kMinuteValueText, nullptr},
        {"daily at midnight",
         [](TframeSettings& p) {
             p.rbDaily->click();
             p.txtDaily->setTime(QTime(0, 0));
         },
         kDailyValueText, nullptr},
        {"weekly without a day",
         [](TframeSettings& p) {
             p.rbWeekly->click();
             p.txtWeekly->setTime(QTime(9, 0));
         },
         kWeeklyDayText, "Weekly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TframeSettings& page = ReopenPage();
        armed_ = 0;
        prompts_->Clear();
        page.pgSettings->setCurrentIndex(kTabSchedule);
        page.pgSchedule->setCurrentIndex(kTabScanOptions);
        page.chkEnableSchedule->click();
        c.edit(page);
        page.ApplyClick();
        ASSERT_EQ(prompts_->MessageTexts(), std::vector<std::string>{c.message});
        EXPECT_EQ(prompts_->Transcript().front().Message.Icon, common::PromptIcon::Error);
        EXPECT_EQ(page.pgSettings->currentIndex(), kTabSchedule);
        EXPECT_FALSE(page.btnApply->isEnabled());
        EXPECT_EQ(armed_, 0);
        EXPECT_NE(Stored(kSchedulerKey, "Enable"), "1");
        if (c.writtenBefore)
            EXPECT_TRUE(Stored(kSchedulerKey, c.writtenBefore).has_value());
    }
}

TEST_F(SettingsTest, BackupFolderIsCheckedBeforeAnythingIsSaved) {
    fs::create_directories(HostPath("Data"));
    fs::create_directories(HostPath("MyBackup"));
    StartMain();
    TframeSettings& page = OpenPage();
    // The program's own folder shows when none is set.
    EXPECT_EQ(page.txtBackupFolder->text().toStdString(), common::ApplicationFile("Backup"));

    page.chkLog->click();
    page.txtBackupFolder->setText("C:\\Missing");
    page.ApplyClick();
    ASSERT_EQ(prompts_->MessageTexts().size(), 1u);
    EXPECT_NE(prompts_->MessageTexts()[0].find("C:\\Missing"), std::string::npos);
    EXPECT_EQ(Stored(kOptionsKey, "EnableLogging"), std::nullopt);
    EXPECT_EQ(Stored(kOptionsKey, "backup_folder"), std::nullopt);
    EXPECT_EQ(armed_, 0);

    // The browse button's folder replaces the text and enables Apply.
    page.ChooseFolder = [](const std::string& start) {
        EXPECT_EQ(start, "C:\\Missing");
        return std::optional<std::string>("C:\\Data");
    };
    page.btnBrowseBackupFolder->click();
    EXPECT_EQ(page.txtBackupFolder->text(), "C:\\Data");
    EXPECT_TRUE(page.btnApply->isEnabled());

    struct Case {
        const char* folder;
        const char* subFolder; // where AllUsers is made, below C:
    };
    for (const Case& c :
         {Case{"C:\\Data", "Data/Backup/AllUsers"}, Case{"C:\\MyBackup", "MyBackup/AllUsers"}}) {
        page.txtBackupFolder->setText(c.folder);
        page.ApplyClick();
        EXPECT_EQ(Stored(kOptionsKey, "backup_folder"), c.folder);
        EXPECT_TRUE(fs::is_directory(HostPath(c.subFolder))) << c.subFolder;
    }
    EXPECT_EQ(Stored(kOptionsKey, "EnableLogging"), "1");

    // A folder that cannot be written is refused the same way (a drive on the host's /proc,
    // where nobody, root included, can make a file).
    std::filesystem::create_directory_symlink("/proc", dir_ / "dosdevices" / "r:");
    prompts_->Clear();
    page.txtBackupFolder->setText("R:\\");
    page.ApplyClick();
    ASSERT_EQ(prompts_->MessageTexts().size(), 1u);
    EXPECT_EQ(prompts_->MessageTexts()[0], "The folder \"R:\\\" cannot be written");
    EXPECT_EQ(Stored(kOptionsKey, "backup_folder"), "C:\\MyBackup");
}

TEST_F(SettingsTest, DamagedValuesOpenAsTheirDefaults) {
    WithSettings([](shell::TNVLXSettings&) {
        SetString(kOptionsKey, "EnableLogging", "1");
        SetDword(kOptionsKey, "backup_folder", 3);
        SetDword(kSchedulerKey, "Enable", 1);
        SetDword(kSchedulerKey, "ScheduleType", 9);
        SetString(kSchedulerKey, "Minutes", "abc");
        SetString(kSchedulerKey, "Hours", "20000");
        SetString(kSchedulerKey, "Daily", "noon");
        SetString(kSchedulerKey, "ScanType", "1");
        SetString(kSchedulerKey, "WeekDay2", "1");
    });
    StartMain();
    TframeSettings& page = OpenPage();
    EXPECT_FALSE(page.chkLog->isChecked());
    EXPECT_EQ(page.txtBackupFolder->text().toStdString(), common::ApplicationFile("Backup"));
    EXPECT_TRUE(page.chkEnableSchedule->isChecked());
    EXPECT_TRUE(page.rbHourly->isChecked());
    EXPECT_EQ(page.spMinute->value(), 0);
    EXPECT_EQ(page.spHourly->value(), 0);
    EXPECT_EQ(page.txtDaily->time(), QTime(0, 0));
    EXPECT_TRUE(page.rbScanOnly->isChecked());
    EXPECT_FALSE(page.chkWeekDay[1]->isChecked());
    EXPECT_TRUE(prompts_->MessageTexts().empty());
}

TEST_F(SettingsTest, LoadOnStartupKeepsTheRunEntry) {
    StartMain();
    const char* run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    // Windows always has the Run key; the setting only adds and removes its value.
    SetString(run, "Other", "C:\\other.exe", HKEY_LOCAL_MACHINE);
    TframeSettings& page = OpenPage();
    page.chkLoadatWindows->click();
    page.ApplyClick();
    EXPECT_EQ(Stored(run, "Lumivex", HKEY_LOCAL_MACHINE), common::ModuleFileName());
    page.chkLoadatWindows->click();
    page.ApplyClick();
    EXPECT_EQ(Stored(run, "Lumivex", HKEY_LOCAL_MACHINE), std::nullopt);
    EXPECT_EQ(Stored(kOptionsKey, "LoadStartUp"), "0");
    EXPECT_EQ(Stored(run, "Other", HKEY_LOCAL_MACHINE), "C:\\other.exe");
    EXPECT_TRUE(prompts_->MessageTexts().empty());
}

TEST_F(SettingsTest, EnableRulesFollowTheScheduleControls) {
    StartMain();
    TframeSettings& page = OpenPage();
    // Schedule off at first: the groups are off and Apply is on.
    EXPECT_FALSE(page.grpInterval->isEnabled());
    EXPECT_FALSE(page.lstRegScan->isEnabled());
    EXPECT_TRUE(page.btnApply->isEnabled());
    page.pgSettings->setCurrentIndex(kTabSchedule);
    page.chkEnableSchedule->click();
    EXPECT_TRUE(page.grpInterval->isEnabled());
    EXPECT_TRUE(page.grpAction->isEnabled());
    page.rbWeekly->click();
    EXPECT_TRUE(page.txtWeekly->isEnabled());
    EXPECT_TRUE(page.chkWeekDay[0]->isEnabled());
    EXPECT_FALSE(page.spMinute->isEnabled());
    page.rbMinutes->click();
    EXPECT_EQ(page.spMinute->minimum(), 1);
    EXPECT_FALSE(page.chkWeekDay[0]->isEnabled());
    page.ApplyClick();
    EXPECT_FALSE(page.btnApply->isEnabled());
    page.spMinute->setValue(5);
    EXPECT_TRUE(page.btnApply->isEnabled());
}

TEST_F(SettingsTest, ClearLogFolderAsksCreatesAndEmptiesIt) {
    StartMain();
    TframeSettings& page = OpenPage();
    const auto logs = common::MachineHostPath(TframeSettings::LogFolder());
    ASSERT_TRUE(logs);
    fs::remove_all(*logs);

    prompts_->Press(PromptButton::No);
    page.ClearLogFolderClick();
    EXPECT_FALSE(fs::exists(*logs));
    prompts_->Press(PromptButton::Yes);
    page.ClearLogFolderClick();
    EXPECT_TRUE(fs::is_directory(*logs));

    std::ofstream(*logs / "01_02_2026_10_00_00S.txt") << "NCF,x\r\n";
    fs::create_directories(*logs / "kept");
    page.ClearLogFolderClick();
    EXPECT_FALSE(fs::exists(*logs / "01_02_2026_10_00_00S.txt"));
    EXPECT_TRUE(fs::is_directory(*logs / "kept"));
    EXPECT_EQ(prompts_->MessageTexts(),
              (std::vector<std::string>{kCreateLogFolderText, kCreateLogFolderText,
                                        kLogFolderEmptyText, kLogFolderCleanedText}));

    std::string explored;
    page.ExploreFolder = [&](const std::string& folder) { explored = folder; };
    page.btnOpenLogFolder->click();
    EXPECT_EQ(explored, TframeSettings::LogFolder());
}

TEST_F(SettingsTest, OptionsOfTheScheduledResultsOpensTheScheduleTab) {
    scan::results::RegisterScanResultsPages();
    StartMain();
    auto* results = dynamic_cast<scan::results::TframeScheduleScanResult*>(
        TNVLXActiveFrame::ShowPage(scan::results::kScheduledResultsPageIndex));
    ASSERT_NE(results, nullptr);
    results->OptionsClick();
    auto* page = dynamic_cast<TframeSettings*>(TNVLXActiveFrame::GetActiveFrame());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->pgSettings->currentIndex(), kTabSchedule);
}

TEST_F(SettingsTest, TheOptionsLinkShowsEachTab) {
    TfrmMain& main = StartMain();
    main.OnLinkClicked(kSettingsPageIndex);
    auto* page = dynamic_cast<TframeSettings*>(TNVLXActiveFrame::GetActiveFrame());
    ASSERT_NE(page, nullptr);
    main.show();
    page->pgSettings->setCurrentIndex(kTabSchedule);
    page->chkEnableSchedule->click();
    page->rbWeekly->click();
    page->txtWeekly->setTime(QTime(10, 0));
    page->chkWeekDay[0]->click();
    page->chkWeekDay[2]->click();
    page->lstRegScan->item(0)->setCheckState(Qt::Checked);
    page->lstRegScan->item(3)->setCheckState(Qt::Checked);
    const std::pair<int, int> shots[] = {{kTabGeneral, kTabInterval},
                                         {kTabExcludeList, kTabInterval},
                                         {kTabSchedule, kTabInterval},
                                         {kTabSchedule, kTabScanOptions}};
    const char* names[] = {"settings-general.png", "settings-exclude.png", "settings-schedule.png",
                           "settings-scan-options.png"};
    for (int i = 0; i < 4; ++i) {
        page->pgSettings->setCurrentIndex(shots[i].first);
        page->pgSchedule->setCurrentIndex(shots[i].second);
        Pump(150);
        const QImage shot = main.Picture();
        const QString folder = QString(LUMIVEX_BINARY_DIR) + "/screenshots";
        QDir().mkpath(folder);
        EXPECT_TRUE(shot.save(folder + "/" + names[i]));
    }
}

} // namespace
} // namespace lx::ui::test
