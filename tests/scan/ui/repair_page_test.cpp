// Fix Errors from the results view: confirmation, restore point, both backups, deletions in the
// view the problem was found in, and the fix dialog's end state.

#include "Common/PromptService.h"
#include "Common/SharedAppFolder.h"
#include "Common/SharedBackupFolder.h"
#include "ScanPageFixture.h"
#include "scan/Repair.h"
#include "scan/ui/FixErrorDialog.h"
#include "scan/ui/ResultsView.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace lx::scan::ui::test {
namespace {

using common::PromptButton;

constexpr const char* kGoneDll = "C:\\Gone\\gonecore.dll";
constexpr const char* kRealDll = "C:\\windows\\real.dll";

class RepairPageTest : public ScanPageTest {
protected:
    // Shared programs: a missing library in the 64-bit view's list, a present one in the 32-bit
    // view's; win.ini: a line naming a missing program.
    void PlantLibrariesAndWinIni() {
        std::filesystem::create_directories(dir_ / "drive_c/windows");
        std::ofstream(dir_ / "drive_c/windows/real.dll") << "dll";
        std::ofstream(dir_ / "drive_c/windows/win.ini") << "load=C:\\gone.exe\r\n";
        OnMachine([] {
            SetValue(HKEY_LOCAL_MACHINE, kSharedDlls, kGoneDll, REG_DWORD, Dword(1), true);
            SetValue(HKEY_LOCAL_MACHINE, kSharedDlls, kRealDll, REG_DWORD, Dword(1), false);
        });
    }

    // Whether the library entry of that view is still there.
    static bool LibraryEntryExists(bool view64) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0,
                          KEY_READ | (view64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY),
                          &key) != ERROR_SUCCESS)
            return false;
        const bool found = RegQueryValueExA(key, view64 ? kGoneDll : kRealDll, nullptr, nullptr,
                                            nullptr, nullptr) == ERROR_SUCCESS;
        RegCloseKey(key);
        return found;
    }

    std::vector<std::string> BackupFiles() const {
        std::vector<std::string> names;
        const auto folder = common::MachineHostPath(common::GetBackupFolder());
        if (!folder)
            return names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(*folder, ec))
            if (entry.is_regular_file())
                names.push_back(entry.path().extension().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TframeScanforRegistryErrors& ScanWithResults() {
        auto& page = OpenScanPage();
        TickOnly(page, {7, 12});
        page.StartScanClick();
        EXPECT_TRUE(WaitIdle(page));
        EXPECT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page3);
        return page;
    }
};

TEST_F(RepairPageTest, FixWritesBothBackupsAndDeletesInTheViewItWasFoundIn) {
    PlantLibrariesAndWinIni();
    auto& page = ScanWithResults();
    TResultsView& results = *page.Results();
    ASSERT_EQ(page.Displayed().size(), 2u);
    results.SetAllTicks(true);

    prompts_->Press(PromptButton::Yes);
    results.FixButton()->click();
    ASSERT_NE(page.FixDialog(), nullptr);
    TfrmFixError& dialog = *page.FixDialog();
    ASSERT_TRUE(lx::ui::test::Pump(30000, [&] { return dialog.InEndState(); }));

    EXPECT_EQ(prompts_->MessageTexts(), std::vector<std::string>{kFixConfirmText});
    EXPECT_EQ(BackupFiles(), (std::vector<std::string>{".bck", ".bcr"}));
    EXPECT_FALSE(LibraryEntryExists(true));
    EXPECT_TRUE(LibraryEntryExists(false));
    // Configuration files are only backed up.
    std::ifstream ini(dir_ / "drive_c/windows/win.ini");
    std::string line;
    std::getline(ini, line);
    EXPECT_EQ(line, "load=C:\\gone.exe\r");

    // The dialog's end state; the page is back at the selection view with nothing left.
    EXPECT_FALSE(dialog.isHidden());
    EXPECT_FALSE(dialog.YesButton()->isHidden());
    EXPECT_FALSE(dialog.NoButton()->isHidden());
    EXPECT_TRUE(dialog.OverallBar()->isHidden());
    EXPECT_TRUE(dialog.SectionBar()->isHidden());
    EXPECT_TRUE(dialog.OverallLabel()->isHidden());
    EXPECT_EQ(dialog.Title()->text(), kFixDoneText);
    EXPECT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page1);
    EXPECT_TRUE(page.Displayed().empty());
    EXPECT_EQ(common::ScanProblems().Count(), 0u);

    // Yes restarts; No closes.
    int restarts = 0;
    dialog.Restart = [&] { ++restarts; };
    dialog.YesButton()->click();
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(dialog.isHidden());
}

// An error thrown inside the repair is told through the prompt service, and the fix dialog
// still reaches its end state, saying that the repair did not finish.
TEST_F(RepairPageTest, AnErrorInsideTheRepairEndsItAsAFailure) {
    PlantLibrariesAndWinIni();
    auto& page = ScanWithResults();
    ASSERT_EQ(common::ScanProblems().Count(), 2u);

    TfrmFixError dialog(&page);
    TRepairSettings settings;
    settings.OverallMax = 2;
    settings.Dispatcher = common::CurrentNotifyDispatcher();
    settings.Progress = &dialog;
    int steps = 0;
    settings.RepairStep = [&](const common::TNVLXRegProblem&, const common::StatFile&) -> bool {
        ++steps;
        throw std::runtime_error("disk on fire");
    };
    TNVLXRepair repair(std::move(settings));
    prompts_->Press(PromptButton::Yes);
    ASSERT_EQ(repair.FixErrors(), TRepairOutcome::Started);
    ASSERT_TRUE(lx::ui::test::Pump(30000, [&] { return dialog.InEndState(); }));
    repair.Wait();

    EXPECT_EQ(steps, 1);
    EXPECT_FALSE(repair.Running());
    EXPECT_EQ(prompts_->MessageTexts(),
              (std::vector<std::string>{kFixConfirmText,
                                        std::string(kRepairStoppedText) + "disk on fire"}));
    EXPECT_TRUE(repair.Tally().Stopped);
    EXPECT_FALSE(repair.Tally().AllFixed());
    const std::string title = dialog.Title()->text().toStdString();
    EXPECT_EQ(title, RepairEndText(repair.Tally()));
    EXPECT_NE(title.find("An error stopped the repair"), std::string::npos) << title;
    EXPECT_FALSE(dialog.YesButton()->isHidden());
    EXPECT_TRUE(dialog.OverallBar()->isHidden());
    EXPECT_EQ(common::ScanProblems().Count(), 0u);
    // The fake step deleted nothing; both backups were written before it ran.
    EXPECT_TRUE(LibraryEntryExists(true));
    EXPECT_EQ(BackupFiles(), (std::vector<std::string>{".bck", ".bcr"}));
}

TEST_F(RepairPageTest, UntickedProblemsStayAndNoLeavesEverything) {
    PlantLibrariesAndWinIni();
    auto& page = ScanWithResults();
    // Nothing ticked: the confirmation, then "nothing selected".
    prompts_->Press(PromptButton::Yes);
    page.Results()->FixButton()->click();
    EXPECT_EQ(prompts_->MessageTexts(),
              (std::vector<std::string>{kFixConfirmText, kNothingSelectedText}));
    // No to the confirmation: nothing written.
    page.Results()->SetAllTicks(true);
    prompts_->Press(PromptButton::No);
    page.Results()->FixButton()->click();
    EXPECT_TRUE(LibraryEntryExists(true));
    EXPECT_TRUE(BackupFiles().empty());
    EXPECT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page3);
}

TEST_F(RepairPageTest, RefusedRestorePointStopsBeforeAnyBackupOrDeletion) {
    WriteFacts("systemRestore=0\n");
    PlantLibrariesAndWinIni();
    auto& page = ScanWithResults();
    page.Results()->SetAllTicks(true);
    prompts_->Press(PromptButton::Yes);
    prompts_->Press(PromptButton::No);
    page.Results()->FixButton()->click();
    EXPECT_EQ(prompts_->MessageTexts(),
              (std::vector<std::string>{kFixConfirmText, kRestorePointFailedText}));
    EXPECT_TRUE(LibraryEntryExists(true));
    EXPECT_TRUE(BackupFiles().empty());
    EXPECT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page3);
}

// While the repair works on the problem list, nothing of the page may change it: Back, Start
// Scan, section clicks, ticks and leaving are refused, every ticked value is deleted, and the
// end state says so.
TEST_F(RepairPageTest, NothingTouchesTheListsWhileTheRepairRuns) {
    constexpr int kValues = 1500;
    OnMachine([] {
        for (int i = 0; i < kValues; ++i)
            SetValue(HKEY_LOCAL_MACHINE, kSharedDlls, "C:\\Gone\\lib" + std::to_string(i) + ".dll",
                     REG_DWORD, Dword(1), false);
    });
    auto& page = OpenScanPage();
    TickOnly(page, {7});
    page.StartScanClick();
    ASSERT_TRUE(WaitIdle(page));
    ASSERT_EQ(page.Displayed().size(), static_cast<std::size_t>(kValues));
    TResultsView& results = *page.Results();
    results.SetAllTicks(true);

    prompts_->Press(PromptButton::Yes);
    results.FixButton()->click();
    ASSERT_TRUE(page.RepairRunning());
    results.BackButton()->click();
    results.ShowSection(0);
    results.SetAllTicks(false);
    page.StartScanClick();
    page.SectionList()->setCurrentRow(2);
    EXPECT_FALSE(page.CanLeave());
    EXPECT_TRUE(page.RepairRunning());

    TfrmFixError& dialog = *page.FixDialog();
    ASSERT_TRUE(lx::ui::test::Pump(120000, [&] { return dialog.InEndState(); }));
    ASSERT_TRUE(lx::ui::test::Pump(5000, [&] { return !page.RepairRunning(); }));
    EXPECT_EQ(dialog.Title()->text(), kFixDoneText);
    EXPECT_EQ(prompts_->MessageTexts(), std::vector<std::string>{kFixConfirmText});
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSharedDlls, 0, KEY_READ | KEY_WOW64_32KEY, &key),
              ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(values, 0u);
    EXPECT_TRUE(page.CanLeave());
}

// A setting stored with another type than its own: Start Scan and Fix Errors show the error
// and stop that action; the page goes on working.
TEST_F(RepairPageTest, ASettingOfTheWrongTypeStopsOnlyThatAction) {
    PlantLibrariesAndWinIni();
    const char* options = "Software\\Nordavin\\Lumivex\\Options";
    OnMachine([&] { SetValue(HKEY_CURRENT_USER, options, "EnableLogging", REG_SZ, "1"); });
    auto& page = OpenScanPage();
    TickOnly(page, {7, 12});
    page.StartScanClick();
    EXPECT_FALSE(page.ScanRunning());
    EXPECT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page1);
    ASSERT_EQ(prompts_->Transcript().size(), 1u);
    EXPECT_EQ(prompts_->Transcript()[0].Message.Icon, common::PromptIcon::Error);

    // Right type again: the scan runs; then the backup folder's type is wrong at Fix Errors.
    prompts_->Clear();
    SetValue(HKEY_CURRENT_USER, options, "EnableLogging", REG_DWORD, Dword(0));
    page.StartScanClick();
    ASSERT_TRUE(WaitIdle(page));
    ASSERT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page3);
    SetValue(HKEY_CURRENT_USER, options, "backup_folder", REG_DWORD, Dword(1));
    page.Results()->SetAllTicks(true);
    prompts_->Press(PromptButton::Yes);
    page.Results()->FixButton()->click();
    EXPECT_FALSE(page.RepairRunning());
    const auto texts = prompts_->MessageTexts();
    ASSERT_EQ(texts.size(), 2u); // the question, then the error
    EXPECT_EQ(prompts_->Transcript().back().Message.Icon, common::PromptIcon::Error);
    EXPECT_TRUE(LibraryEntryExists(true));
    EXPECT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page3);
}

} // namespace
} // namespace lx::scan::ui::test
