// The scan page driven as a user would: choosing sections, scanning, stopping, leaving, the
// results view.

#include "Common/PromptService.h"
#include "Common/SectionCatalogue.h"
#include "Common/SharedAppFolder.h"
#include "Common/StatKeys.h"
#include "ScanPageFixture.h"
#include "scan/ui/MarkupLabel.h"
#include "scan/ui/ResultsView.h"
#include "scan/ui/ScanAnimation.h"
#include "shell/LXSettings.h"
#include "shell/ui/SectionIcons.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <fstream>

namespace lx::scan::ui::test {
namespace {

using common::PromptButton;
using common::PromptIcon;

TEST_F(ScanPageTest, ThreeSectionsFillTheCountersAndTheResultsView) {
    PlantThreeSections();
    auto& page = OpenScanPage();
    TickOnly(page, {5, 7, 8});
    std::vector<int> overall;
    // Records the overall bar's value at each pause, but only when it has changed, so the vector
    // lists the distinct values the bar passed through.
    OnPause = [&] {
        if (overall.empty() || overall.back() != page.OverallBar()->value())
            overall.push_back(page.OverallBar()->value());
    };
    page.StartScanClick();
    EXPECT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page2);
    EXPECT_TRUE(page.StopButton()->isEnabled());
    ASSERT_TRUE(WaitIdle(page));

    // 100 / 3 = 33 per finished section, 100 at the end, 0 once the scan is over.
    EXPECT_EQ(overall, (std::vector<int>{33, 66, 100}));
    EXPECT_EQ(page.OverallBar()->value(), 0);
    // 30 pauses between sections, 200 at the end.
    EXPECT_EQ(pauses_, 2 * 30 + 200);
    // Passes if the Stop button is disabled or the scan is no longer running.
    EXPECT_FALSE(page.StopButton()->isEnabled() && page.ScanRunning());

    // At least 3, one for each planted fault. The sections can report more than that.
    const int total = page.TotalLabel()->text().toInt();
    EXPECT_GE(total, 3);
    EXPECT_EQ(page.FoundCount(), total);
    for (int id : {5, 7, 8})
        EXPECT_GE(page.CounterLabel(id)->text().toInt(), 1) << id;
    // Section 1 was not ticked, so its counter stays at zero.
    EXPECT_EQ(page.CounterLabel(1)->text(), "0");
    EXPECT_EQ(page.CounterCaption(8)->property("image").toInt(), lx::ui::kImageDone);
    EXPECT_FALSE(page.CounterCaption(8)->font().bold());
    EXPECT_EQ(page.SectionCaption()->Markup(), kSectionScanProgress);

    // Results: all errors shown, captions carry the counts.
    ASSERT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page3);
    TResultsView& results = *page.Results();
    EXPECT_EQ(results.Rows()->count(), total);
    EXPECT_EQ(results.GroupBar()->item(0)->text(), QString("All Errors [%1]").arg(total));
    EXPECT_TRUE(results.GroupBar()->item(0)->font().bold());
    EXPECT_TRUE(results.GroupBar()->item(4)->text().startsWith("Windows Fonts ["));
    // This section was not scanned, so its caption carries no bracketed count and is not bold.
    EXPECT_EQ(results.GroupBar()->item(1)->text(), "Registry Integrity");
    EXPECT_FALSE(results.GroupBar()->item(1)->font().bold());
    // The animation stops and rests on frame 3.
    EXPECT_FALSE(page.Animation()->Active());
    EXPECT_EQ(page.Animation()->Frame(), 3);

    // The statistics file has the ticks, the time and the count.
    const common::StatFile stats = common::MachineStatFile();
    // The default given is the opposite of the expected value, so the check passes only if the
    // file really holds the tick: REGISTRY_INTEGRITY is read with default true and expected false.
    EXPECT_FALSE(stats.StatReadBool(common::LUMIVEX_MAIN_SECTION, "REGISTRY_INTEGRITY", true));
    EXPECT_TRUE(stats.StatReadBool(common::LUMIVEX_MAIN_SECTION, "WINDOWS_FONTS", false));
    EXPECT_EQ(stats.StatReadInt(common::LUMIVEX_MAIN_SECTION, common::FOUND_ERRORS_COUNT, 0),
              total);
    EXPECT_NE(stats.StatReadText(common::LUMIVEX_MAIN_SECTION, common::LAST_SCAN_TIME, ""), "");
    // A scan that finds problems shows no message box.
    EXPECT_TRUE(prompts_->MessageTexts().empty());
}

TEST_F(ScanPageTest, ResultsViewShowsSectionsKeepsTicksAndSaysWhenASectionIsEmpty) {
    PlantThreeSections();
    auto& page = OpenScanPage();
    TickOnly(page, {5, 7, 8});
    page.StartScanClick();
    ASSERT_TRUE(WaitIdle(page));
    TResultsView& results = *page.Results();
    const int total = results.Rows()->count();

    // One section: only its rows, its item in the hot-light colour.
    results.ShowSection(6); // "Shared Programs"
    ASSERT_GE(results.Rows()->count(), 1);
    for (int row = 0; row < results.Rows()->count(); ++row)
        EXPECT_EQ(results.RecordOf(row)->Section, 7);
    EXPECT_NE(results.GroupBar()->item(6)->foreground().color(),
              results.GroupBar()->item(0)->foreground().color());
    // A tick given here stays in the record when all errors are shown again.
    results.Rows()->item(0)->setCheckState(Qt::Checked);
    // ProblemIndex identifies the record across views, because row numbers change when a section
    // is filtered.
    const int ticked = results.RecordOf(0)->ProblemIndex;
    results.ShowSection(0);
    EXPECT_EQ(results.Rows()->count(), total);
    for (const TErrorInfo& record : page.Displayed())
        EXPECT_EQ(record.Checked, record.ProblemIndex == ticked);

    // A section without problems: a message, the rows stay.
    results.ShowSection(1);
    EXPECT_EQ(results.Rows()->count(), total);
    ASSERT_EQ(prompts_->MessageTexts().size(), 1u);
    EXPECT_EQ(prompts_->MessageTexts().back(), "There is no errors in section Registry Integrity");

    results.SetAllTicks(true);
    for (const TErrorInfo& record : page.Displayed())
        EXPECT_TRUE(record.Checked);
    results.SetAllTicks(false);
    for (const TErrorInfo& record : page.Displayed())
        EXPECT_FALSE(record.Checked);

    // Right click and double click open the row's key in the editor.
    std::vector<std::string> opened;
    // Replacing OpenKey means no editor is started. The hook only receives the key path of the row
    // that was opened.
    results.OpenKey = [&](const std::string& key) { opened.push_back(key); };
    results.OpenRow(0);
    EXPECT_EQ(opened, std::vector<std::string>{page.Displayed()[0].Error.KeyPath});

    // Back: the selection view, the problem list is freed.
    results.BackButton()->click();
    EXPECT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page1);
    EXPECT_EQ(common::ScanProblems().Count(), 0u);
}

TEST_F(ScanPageTest, NothingTickedAsksForSectionsAndCreatesNoScanner) {
    auto& page = OpenScanPage();
    // Unticks every section, so Start Scan has nothing to scan and shows a single information
    // prompt.
    page.SelectNoneButton()->click();
    page.StartScanClick();
    EXPECT_FALSE(page.ScanRunning());
    EXPECT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page1);
    ASSERT_EQ(prompts_->Transcript().size(), 1u);
    EXPECT_EQ(prompts_->MessageTexts().back(), kSelectSectionsText);
    EXPECT_EQ(prompts_->Transcript().back().Message.Icon, PromptIcon::Information);
}

TEST_F(ScanPageTest, AScanWithoutProblemsSaysTheRegistryIsClean) {
    auto& page = OpenScanPage();
    // Nothing is planted in this test, so scanning section 5 alone finds no problems. The page
    // goes back to the selection view with the no-errors text.
    TickOnly(page, {5});
    page.StartScanClick();
    ASSERT_TRUE(WaitIdle(page));
    EXPECT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page1);
    ASSERT_EQ(prompts_->MessageTexts().size(), 1u);
    EXPECT_EQ(prompts_->MessageTexts().back(), kNoErrorsText);
}

TEST_F(ScanPageTest, StartWhileRunningIsRefused) {
    PlantThreeSections();
    auto& page = OpenScanPage();
    TickOnly(page, {5, 7});
    NotifyTap tap(page);
    bool tried = false;
    // Runs when the first section starts and clicks Start Scan again while the scan is running.
    // The tried flag keeps this to a single attempt.
    tap.OnSection = [&] {
        if (!tried) {
            tried = true;
            page.StartScanClick();
        }
    };
    common::ScopedNotifyTarget scope(tap);
    page.StartScanClick();
    ASSERT_TRUE(WaitIdle(page));
    // The refused start leaves an error prompt, and the first scan still runs on to the results
    // view.
    ASSERT_FALSE(prompts_->MessageTexts().empty());
    EXPECT_EQ(prompts_->MessageTexts().front(), kScanRunningText);
    EXPECT_EQ(prompts_->Transcript().front().Message.Icon, PromptIcon::Error);
    EXPECT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page3);
}

TEST_F(ScanPageTest, StopInTheFirstSectionKeepsWhatItFoundAndEndsTheOthers) {
    PlantThreeSections();
    auto& page = OpenScanPage();
    TickOnly(page, {5, 7, 8});
    NotifyTap tap(page);
    // The first item found clicks Stop. The isEnabled check keeps later items from clicking again.
    tap.OnItem = [&] {
        if (page.StopButton()->isEnabled())
            page.StopButton()->click();
    };
    common::ScopedNotifyTarget scope(tap);
    page.StartScanClick();
    ASSERT_TRUE(WaitIdle(page));

    // No pause at the end after Stop, and none between sections.
    EXPECT_EQ(pauses_, 0);
    ASSERT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page3);
    ASSERT_FALSE(page.Displayed().empty());
    // Section 5 is the first section ticked, so everything found before the stop belongs to it.
    for (const TErrorInfo& record : page.Displayed())
        EXPECT_EQ(record.Section, 5);
    EXPECT_EQ(page.CounterLabel(7)->text(), "0");
    EXPECT_EQ(page.CounterLabel(8)->text(), "0");
    EXPECT_FALSE(page.StopButton()->isEnabled());
}

TEST_F(ScanPageTest, LeavingDuringAScanAsksAndNoKeepsThePage) {
    PlantThreeSections();
    auto& page = OpenScanPage();
    TickOnly(page, {5, 7, 8});
    NotifyTap tap(page);
    int sections = 0;
    tap.OnSection = [&] { ++sections; };
    common::ScopedNotifyTarget scope(tap);
    // The QPointer becomes null once the page has been deleted, which the end of the test checks.
    QPointer<TframeScanforRegistryErrors> alive(&page);
    page.StartScanClick();

    // The user clicks Home while the first section runs, and answers No.
    ASSERT_TRUE(lx::ui::test::Pump(30000, [&] { return sections >= 1; }));
    // Queues the answer No before Home is clicked, so the leave question is answered at once and
    // the page stays with the scan still running.
    prompts_->Press(PromptButton::No);
    EXPECT_EQ(lx::ui::TNVLXActiveFrame::ShowPage(0), &page);
    EXPECT_TRUE(page.ScanRunning());
    // Later, Yes: the scan stops and the page goes.
    ASSERT_TRUE(lx::ui::test::Pump(30000, [&] { return sections >= 2; }));
    prompts_->Press(PromptButton::Yes);
    // After Yes, ShowPage returns nullptr while the current page index becomes 0.
    EXPECT_EQ(lx::ui::TNVLXActiveFrame::ShowPage(0), nullptr);
    EXPECT_EQ(lx::ui::TNVLXActiveFrame::CurrentPageIndex(), 0);

    ASSERT_EQ(prompts_->MessageTexts().size(), 2u);
    EXPECT_EQ(prompts_->MessageTexts()[0], kLeaveScanText);
    EXPECT_EQ(prompts_->MessageTexts()[1], kLeaveScanText);
    // Leaving discards what was found, without claiming the registry is clean.
    EXPECT_EQ(common::ScanProblems().Count(), 0u);
    // The page is deleted later by the event loop, so the loop is pumped until the pointer clears.
    lx::ui::test::Pump(500, [&] { return alive.isNull(); });
    EXPECT_TRUE(alive.isNull());
}

TEST_F(ScanPageTest, SelectionListKeepsTicksInTheStatisticsFileAndShowsDescriptions) {
    {
        auto& page = OpenScanPage();
        // This is the text shown before any row is chosen. Row 3 then shows the description of
        // section id 5.
        EXPECT_EQ(page.RegistryOptions()->text(), "Click on section name to read its description");
        page.SectionList()->setCurrentRow(3);
        EXPECT_EQ(page.RegistryOptions()->text().toStdString(),
                  std::string(common::SectionCatalogue(5).Description));
        TickOnly(page, {5});
        page.StartScanClick();
        ASSERT_TRUE(WaitIdle(page));
    }
    // Ends the session, so the page opened next reads its ticks back from the statistics file:
    // only the item with id 5 is checked.
    session_.reset();
    auto& again = OpenScanPage();
    QListWidget* list = again.SectionList();
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->item(i)->checkState() == Qt::Checked,
                  list->item(i)->data(Qt::UserRole).toInt() == 5)
            << i;
}

TEST_F(ScanPageTest, ScanLogKeepsOneLinePerProblemUntilTheUserGoesBack) {
    PlantThreeSections();
    // Logging has to be on for the scan to write a log file at all.
    WithSettings([](shell::TNVLXSettings& s) { s.WriteEnableLogging(true); });
    auto& page = OpenScanPage();
    TickOnly(page, {8});
    page.StartScanClick();
    ASSERT_TRUE(WaitIdle(page));
    // "<application folder>\Logs\mm_dd_yyyy_hh_nn_ssS.txt"
    const std::string log = page.ScanLogPath();
    EXPECT_NE(log.find("\\Logs\\"), std::string::npos) << log;
    EXPECT_EQ(log.substr(log.size() - 5), "S.txt");
    const auto host = common::MachineHostPath(log);
    ASSERT_TRUE(host);
    std::ifstream in(*host, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind with position 0 matches only at the start of the text, so this checks that the log
    // begins with the Run-key line.
    EXPECT_EQ(text.rfind("NCF,HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run,"
                         "GoneAgent,GoneAgent,,\r\n",
                         0),
              0u)
        << text;
    // Back deletes the log file as well as freeing the problem list.
    page.Results()->BackButton()->click();
    EXPECT_FALSE(std::filesystem::exists(*host));
}

TEST(MarkupLabel, KnownTagsBecomeRichTextAndTheRestIsEscaped) {
    // The color tag becomes a span and the bold tag stays. An &, < or > outside a known tag is
    // escaped, and text with no markup passes through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"Section [ <b><color=clBlue>Windows Fonts</color></b> ] Scan Progress",
         "Section [ <b><span style=\"color:#1a5fd0\">Windows Fonts</span></b> ] Scan Progress"},
        {"Sound & <AppEvents>", "Sound &amp; &lt;AppEvents&gt;"},
        {"plain", "plain"},
    };
    for (const auto& [markup, rich] : cases)
        EXPECT_EQ(MarkupToRichText(markup).toStdString(), rich) << markup;
}

} // namespace
} // namespace lx::scan::ui::test
