// Unattended scans started by the scheduler through the scan page: the result file of a
// report-only scan, the repair of a scan-and-fix one, and what the page shows afterwards.

#include "Common/NotifierService.h"
#include "Common/ResultTableReader.h"
#include "Common/SharedAppFolder.h"
#include "Common/SharedBackupFolder.h"
#include "ScanPageFixture.h"
#include "scan/Repair.h"
#include "scan/results/ScanResultsPages.h"
#include "scan/results/ScheduleScanResultFrame.h"
#include "scan/ui/ResultsView.h"
#include "shell/LXSettings.h"
#include "shell/ui/MainScheduler.h"
#include "shell/ui/MainWindow.h"

#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

namespace lx::scan::ui::test {
namespace {

using common::PromptButton;

class ScheduledScanTest : public ScanPageTest {
protected:
    void PlantFontsAndWinIni(const std::vector<std::string>& sections, int scanType = 0) {
        std::filesystem::create_directories(dir_ / "drive_c/windows");
        std::ofstream(dir_ / "drive_c/windows/win.ini") << "load=C:\\gone.exe\r\n";
        PlantThreeSections();
        WithSettings([&](shell::TNVLXSettings& s) {
            s.WriteEnable(true);
            s.WriteScheduleType(0);
            s.WriteMinutes("15");
            s.WriteScanType(scanType);
            s.WriteRegSections(sections);
        });
    }

    std::vector<std::filesystem::path> ResultFiles() const {
        std::vector<std::filesystem::path> files;
        const auto folder = common::MachineHostPath(common::GetBackupFolder());
        std::error_code ec;
        if (folder)
            for (const auto& entry : std::filesystem::directory_iterator(*folder, ec))
                if (entry.path().extension() == ".csv")
                    files.push_back(entry.path());
        return files;
    }

    TframeScanforRegistryErrors& StartFromScheduler(lx::ui::TfrmMain& main) {
        // The scheduler's tick for the "Minutes" type starts the scan at once.
        main.Scheduler()->Scheduler()->Tick();
        auto* page =
            dynamic_cast<TframeScanforRegistryErrors*>(lx::ui::TNVLXActiveFrame::GetActiveFrame());
        if (!page)
            throw std::runtime_error("the scheduler did not show the scan page");
        return *page;
    }
};

TEST_F(ScheduledScanTest, ReportOnlyScanWritesTheResultFileWithoutConfigurationLines) {
    PlantFontsAndWinIni({"Windows Fonts", "Configuration Files"});
    lx::ui::MainServices services;
    RegisterScanPages(services);
    lx::ui::TfrmMain& main = StartMain(services);
    EXPECT_EQ(lx::ui::TNVLXActiveFrame::CurrentPageIndex(), 0);

    TframeScanforRegistryErrors& page = StartFromScheduler(main);
    EXPECT_EQ(lx::ui::TNVLXActiveFrame::CurrentPageIndex(), kScanPageIndex);
    EXPECT_TRUE(page.ScheduledScanRunning());
    EXPECT_EQ(common::PauseDivisor().load(), kScheduledPauseDivisor);
    EXPECT_TRUE(page.FixButtonsHidden());
    // The sections come from the settings, by their exact captions.
    QListWidget* list = page.SectionList();
    for (int i = 0; i < list->count(); ++i) {
        const int id = list->item(i)->data(Qt::UserRole).toInt();
        EXPECT_EQ(list->item(i)->checkState() == Qt::Checked, id == 5 || id == 12) << id;
    }
    // A second scheduled scan while this one runs is ignored.
    services.StartScheduledScan(true);
    ASSERT_TRUE(WaitIdle(page));
    EXPECT_EQ(page.LastMode(), TframeScanforRegistryErrors::Mode::ScheduledReport);

    const auto files = ResultFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename().string().rfind("LXSO_", 0), 0u);
    const auto lines = common::ReadResultLines(files[0], nullptr);
    ASSERT_TRUE(lines);
    ASSERT_GE(lines->size(), 2u);
    for (std::size_t i = 1; i < lines->size(); ++i)
        EXPECT_EQ(common::ResultLineField((*lines)[i], 6), "5") << (*lines)[i];
    // The configuration line stays in the display list.
    ASSERT_EQ(page.Displayed().size(), 1u);
    EXPECT_EQ(page.Displayed()[0].Section, 12);
    EXPECT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page3);

    const auto balloons = notifier_->Balloons();
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0].Title, kScheduleCompleteTitle);
    EXPECT_EQ(balloons[0].Text, "Scan Result save to file " + common::GetBackupFolder() + "\\" +
                                    files[0].filename().string());
    EXPECT_TRUE(prompts_->MessageTexts().empty());

    // The results page counts the file's errors.
    results::RegisterScanResultsPages();
    auto* results =
        dynamic_cast<results::TframeScheduleScanResult*>(lx::ui::TNVLXActiveFrame::ShowPage(7));
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->lstFiles->rowCount(), 1);
    EXPECT_EQ(results->lstFiles->item(0, 2)->text(), "Scan Only");
    // Both views found the same entry: one error by section and description.
    EXPECT_EQ(results->lstFiles->item(0, 3)->text().toStdString(),
              std::to_string(common::CountResultErrors(*lines)));
    EXPECT_GE(common::CountResultErrors(*lines), 1u);
}

TEST_F(ScheduledScanTest, ScanAndFixRepairsAfterTheConfirmationAndWritesNoResultFile) {
    PlantFontsAndWinIni({"Windows Fonts"}, 1);
    lx::ui::MainServices services;
    RegisterScanPages(services);
    lx::ui::TfrmMain& main = StartMain(services);
    prompts_->Press(PromptButton::Yes);
    TframeScanforRegistryErrors& page = StartFromScheduler(main);
    ASSERT_TRUE(WaitIdle(page));
    EXPECT_EQ(page.LastMode(), TframeScanforRegistryErrors::Mode::ScheduledRepair);
    ASSERT_NE(page.FixDialog(), nullptr);
    ASSERT_TRUE(lx::ui::test::Pump(30000, [&] { return page.FixDialog()->InEndState(); }));
    EXPECT_EQ(prompts_->MessageTexts(), std::vector<std::string>{kFixConfirmText});
    EXPECT_TRUE(ResultFiles().empty());
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, kNtFonts, 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(key, "Gone Sans (TrueType)", nullptr, nullptr, nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(ScheduledScanTest, SectionsThatNameNoRowTickNothingAndAskForSections) {
    PlantFontsAndWinIni({"No Such Section"});
    lx::ui::MainServices services;
    RegisterScanPages(services);
    lx::ui::TfrmMain& main = StartMain(services);
    TframeScanforRegistryErrors& page = StartFromScheduler(main);
    EXPECT_FALSE(page.ScanRunning());
    EXPECT_EQ(prompts_->MessageTexts(), std::vector<std::string>{kSelectSectionsText});
    EXPECT_TRUE(ResultFiles().empty());
}

TEST_F(ScheduledScanTest, AScheduledScanWithoutProblemsSaysSoInABalloon) {
    PlantFontsAndWinIni({"History List"});
    lx::ui::MainServices services;
    RegisterScanPages(services);
    lx::ui::TfrmMain& main = StartMain(services);
    TframeScanforRegistryErrors& page = StartFromScheduler(main);
    ASSERT_TRUE(WaitIdle(page));
    const auto balloons = notifier_->Balloons();
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0].Text, "No errors found");
    EXPECT_TRUE(prompts_->MessageTexts().empty());
    EXPECT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page1);
}

} // namespace
} // namespace lx::scan::ui::test
