// The scheduled scan results page: listing result files, showing one grouped by section, sorting,
// deleting, opening a key in the registry editor and the way to the settings page.

#include "Common/PromptService.h"
#include "platform/win32/KernelApi.h"
#include "platform/win32/RegistryApi.h"
#include "results_page_fixture.h"
#include "shell/ui/SectionIcons.h"

#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <cstring>
#include <map>

namespace lx::scan::results::test {
namespace {

using common::PromptButton;
using common::PromptButtons;
using common::PromptIcon;
using common::ResultProblem;
using Texts = std::vector<std::string>;

// The app key has a blank inside it, and the double-click test checks that this blank survives.
constexpr const char* kRun = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kOldApp = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Old App";

// Fields are in row order: skip, section, key, value, data. The section is narrowed to a byte, so
// 131 is stored as 131, and only the page decides how to read it.
ResultProblem problem(int section, const std::string& key, const std::string& value,
                      const std::string& data, bool skip = false) {
    return {skip, static_cast<std::uint8_t>(section), key, value, data};
}

// Uses find data built in memory, with no file on disk. The name must end exactly in lower-case
// ".csv". Archive alone, archive with read-only, and hidden alone pass; normal, archive with
// temporary, and directory are dropped.
TEST(ResultListing, KeepsOnlyCsvFilesWithinTheAttributeMask) {
    struct Case {
        const char* name;
        DWORD attributes;
        bool listed;
    };
    const Case cases[] = {
        {"LXSO_2026314_101502.csv", FILE_ATTRIBUTE_ARCHIVE, true},
        {"readonly.csv", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, true},
        {"hidden.csv", FILE_ATTRIBUTE_HIDDEN, true},
        {"normal.csv", FILE_ATTRIBUTE_NORMAL, false},
        {"temporary.csv", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY, false},
        {"folder.csv", FILE_ATTRIBUTE_DIRECTORY, false},
        {"UPPER.CSV", FILE_ATTRIBUTE_ARCHIVE, false},
        {"result.csv1", FILE_ATTRIBUTE_ARCHIVE, false},
        {"result.csv.bak", FILE_ATTRIBUTE_ARCHIVE, false},
    };
    for (const Case& c : cases) {
        WIN32_FIND_DATAA data;
        data.dwFileAttributes = c.attributes;
        // Copies at most one byte less than the buffer; every name here is short, so strncpy pads
        // the rest with zeros and the name is terminated.
        std::strncpy(data.cFileName, c.name, sizeof data.cFileName - 1);
        EXPECT_EQ(IsListedResultEntry(data), c.listed) << c.name;
    }
}

TEST_F(ResultsPageTest, ListsResultFilesWithProcessTypeAndDistinctErrorCount) {
    // Four rows, but the Updater pair appears twice, so the distinct count is 3 (Updater, Agent
    // and the Old App row); the skip-flagged Agent row still counts.
    WriteResults("LXSO_2026314_101502.csv",
                 {problem(8, kRun, "Updater", "C:\\Gone\\updater.exe"),
                  problem(8, kRun, "Updater", "C:\\Gone\\updater.exe"), // the same pair again
                  problem(8, kRun, "Agent", "C:\\Gone\\agent.exe", true),
                  problem(3, kOldApp, "", "C:\\Old App")});
    WriteResults("Report.csv", {}); // the header line only
    WriteResults("LXso_202631_0.csv", {problem(5, kOldApp, "Font", "C:\\f.ttf")});
    WriteResults("ro_SO.csv", {problem(5, kOldApp, "Font", "C:\\f.ttf")});
    // The attributes become read-only alone, with no archive bit, and this file is still expected
    // in the list.
    ASSERT_TRUE(SetFileAttributesA(PathOf("ro_SO.csv").c_str(), FILE_ATTRIBUTE_READONLY));
    for (const char* other : {"UPPER.CSV", "old.csv.bak", "notes.txt"})
        WriteFile(other, "CHECKED\r\n1,a,b,1,,,8\r\n");
    ASSERT_TRUE(CreateDirectoryA(PathOf("folder.csv").c_str(), nullptr));

    TframeScheduleScanResult& page = OpenPage();
    std::map<std::string, std::string> listed;
    for (const ResultFileRow& row : page.Rows()) {
        // The map is keyed by file name, so the comparison below ignores the order of the rows.
        listed[row.FileName] = row.ProcessType + " " + row.Errors;
        EXPECT_FALSE(row.Date.empty());
    }
    // The type is "Scan Only" when the name contains upper-case "SO" and "Scan and Fix" otherwise;
    // Report.csv has no rows, so its count is 0.
    const std::map<std::string, std::string> expected = {
        {"LXSO_2026314_101502.csv", "Scan Only 3"},
        {"Report.csv", "Scan and Fix 0"},
        {"LXso_202631_0.csv", "Scan and Fix 1"}, // "SO" is matched case-sensitively
        {"ro_SO.csv", "Scan Only 1"},
    };
    EXPECT_EQ(listed, expected);
    // The file name stays in the table as a hidden column, which Select and the name sort rely on.
    // Delete stays disabled until a row is selected.
    EXPECT_TRUE(page.lstFiles->isColumnHidden(kColFileName));
    EXPECT_EQ(page.lstFiles->horizontalHeaderItem(kColErrors)->text(), "Number of Errors");
    EXPECT_FALSE(page.btnDelete->isEnabled());

    // A file with only its header line: nothing to show, nothing to complain about.
    Select(page, "Report.csv");
    EXPECT_EQ(page.treeDetail->topLevelItemCount(), 0);
    EXPECT_TRUE(page.btnDelete->isEnabled());
    // prompts_ records every message the page shows, so an empty transcript means no error dialog
    // came up.
    EXPECT_TRUE(prompts_->Transcript().empty());
}

TEST_F(ResultsPageTest, ShowsAFileGroupedBySectionSortedAndExpanded) {
    // The rows are in mixed section order and include one duplicate. The expected tree has one top
    // node per section value, ordered alphabetically by title, children ordered by description,
    // and the duplicate shown only once.
    WriteResults("LXSO_1.csv", {problem(8, kRun, "Updater", "C:\\Gone\\updater.exe"),
                                problem(3, kOldApp, "", "C:\\Old App"),
                                problem(8, kRun, "Updater", "C:\\Gone\\updater.exe"),
                                problem(8, kRun, "Agent", "C:\\Gone\\agent.exe"),
                                problem(77, kOldApp, "Lost", "C:\\lost.dll"),
                                problem(131, kOldApp, "Wide", "C:\\wide.dll")});
    TframeScheduleScanResult& page = OpenPage();
    Select(page, "LXSO_1.csv");

    const std::string run = std::string(kRun) + " Value: ";
    const std::string old = std::string(kOldApp) + " Value: ";
    // Section 131 reads as 3 (low 7 bits) but is a section value of its own; 77 is not in the
    // catalogue and shows as "Unknown Errors".
    EXPECT_EQ(Tree(page),
              (Texts{"Software Location[" + old + "Default Directory: C:\\Old App]",
                     "Software Location[" + old + "Wide File Name: C:\\wide.dll]",
                     "Startup Programs[" + run + "Agent File Name: C:\\Gone\\agent.exe|" + run +
                         "Updater File Name: C:\\Gone\\updater.exe]",
                     "Unknown Errors[" + old + "Lost File Name: C:\\lost.dll]"}));

    // Icons are compared as images in one pixel format, so two pictures match when their pixels
    // match.
    const auto image = [](const QPixmap& picture) {
        return picture.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const auto shown = [&](const QTreeWidgetItem* item) {
        return image(item->icon(0).pixmap(kTreeIconSize));
    };
    // Index 2 is the Startup Programs node in the order checked above.
    const QTreeWidgetItem* startup = page.treeDetail->topLevelItem(2);
    EXPECT_TRUE(startup->isExpanded());
    EXPECT_TRUE(startup->font(0).bold());
    // A section node shows its own section's picture, so sections 8 and 3 must differ. Its
    // children all show the problem state picture.
    EXPECT_EQ(shown(startup), image(lx::ui::SectionPixmap(8, kTreeIconSize)));
    EXPECT_EQ(shown(page.treeDetail->topLevelItem(0)),
              image(lx::ui::SectionPixmap(3, kTreeIconSize)));
    EXPECT_NE(shown(startup), shown(page.treeDetail->topLevelItem(0)));
    const QTreeWidgetItem* leaf = startup->child(0);
    EXPECT_FALSE(leaf->font(0).bold());
    EXPECT_EQ(shown(leaf), image(lx::ui::StatePixmap(lx::ui::kImageProblem, kTreeIconSize)));
    // Child rows are expected to be 24 pixels high at the tree's icon size.
    EXPECT_EQ(page.treeDetail->visualItemRect(leaf).height(), 24);
}

TEST_F(ResultsPageTest, ADescriptionWithACommaIsSplitWhereTheCommaIs) {
    // The file quotes the description; the page does not read quotes, so the fields shift.
    WriteResults("LXSO_2.csv",
                 {problem(3, "HKEY_CURRENT_USER\\Software\\Acme, Inc", "Path", "C:\\Acme\\a.exe")});
    TframeScheduleScanResult& page = OpenPage();
    EXPECT_EQ(page.Rows().at(0).Errors, "1");
    Select(page, "LXSO_2.csv");
    EXPECT_EQ(Tree(page), Texts{"Unknown Errors[\"HKEY_CURRENT_USER\\Software\\Acme]"});
}

TEST_F(ResultsPageTest, ColumnClicksKeepTheDirectionAndCountErrorsAsNumbers) {
    // Writes a file with the given number of distinct Run values, so the Number of Errors column
    // reads exactly that number.
    const auto write = [&](const std::string& name, int errors) {
        std::vector<ResultProblem> problems;
        for (int i = 0; i < errors; ++i)
            problems.push_back(problem(8, kRun, "V" + std::to_string(i), "C:\\x.exe"));
        WriteResults(name, problems);
    };
    write("b_SO.csv", 9);
    write("a_SO.csv", 10);
    write("C_SO.csv", 2);
    TframeScheduleScanResult& page = OpenPage();
    // Starts in ascending order by file name.
    EXPECT_EQ(page.SortColumn(), kColFileName);
    EXPECT_TRUE(page.SortAscending());
    Select(page, "b_SO.csv");

    struct Step {
        int column;
        Texts names;
        bool ascending;
    };
    const Step steps[] = {
        {kColFileName, {"C_SO.csv", "b_SO.csv", "a_SO.csv"}, false}, // remembered: reverses
        {kColErrors, {"a_SO.csv", "b_SO.csv", "C_SO.csv"}, false},   // keeps descending: 10 9 2
        {kColErrors, {"C_SO.csv", "b_SO.csv", "a_SO.csv"}, true},    // 2 9 10, not as texts
        {kColType, {"C_SO.csv", "b_SO.csv", "a_SO.csv"}, true},      // equal texts keep order
    };
    for (const Step& s : steps) {
        // Emits the header's click signal directly, as a mouse click on the header would.
        page.lstFiles->horizontalHeader()->sectionClicked(s.column);
        EXPECT_EQ(Column(page, kColFileName), s.names) << "column " << s.column;
        EXPECT_EQ(page.SortAscending(), s.ascending) << "column " << s.column;
    }
    // The selection follows its row.
    const auto selected = page.lstFiles->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(page.lstFiles->item(selected.first().row(), kColFileName)->text(), "b_SO.csv");
    // After all the re-sorts the tree still shows b_SO.csv's single section.
    EXPECT_EQ(page.treeDetail->topLevelItemCount(), 1);
}

TEST_F(ResultsPageTest, DeleteAsksThenRemovesTheFileAndItsRow) {
    WriteResults("LXSO_1.csv", {problem(8, kRun, "Updater", "C:\\u.exe")});
    WriteResults("LXSO_2.csv", {problem(8, kRun, "Updater", "C:\\u.exe")});
    WriteResults("LXSO_3.csv", {problem(8, kRun, "Updater", "C:\\u.exe")});
    // Being read-only is what makes the later delete of LXSO_3.csv fail here.
    ASSERT_TRUE(SetFileAttributesA(PathOf("LXSO_3.csv").c_str(), FILE_ATTRIBUTE_READONLY));
    TframeScheduleScanResult& page = OpenPage();

    page.DeleteClick(); // nothing selected: nothing happens
    EXPECT_TRUE(prompts_->Transcript().empty());

    Select(page, "LXSO_1.csv");
    prompts_->Press(PromptButton::No);
    // Answered No: the file, its row and the tree stay as they were.
    page.btnDelete->click();
    EXPECT_TRUE(Exists("LXSO_1.csv"));
    EXPECT_EQ(page.lstFiles->rowCount(), 3);
    EXPECT_EQ(page.treeDetail->topLevelItemCount(), 1);

    prompts_->Press(PromptButton::Yes);
    // Answered Yes: the file and its row are removed. The tree empties and Delete is disabled
    // again, because no row is left selected.
    page.btnDelete->click();
    EXPECT_FALSE(Exists("LXSO_1.csv"));
    EXPECT_EQ(Column(page, kColFileName), (Texts{"LXSO_2.csv", "LXSO_3.csv"}));
    EXPECT_EQ(page.treeDetail->topLevelItemCount(), 0);
    EXPECT_FALSE(page.btnDelete->isEnabled());

    // Each of the two clicks asked the same Yes/No question exactly once.
    const auto transcript = prompts_->Transcript();
    ASSERT_EQ(transcript.size(), 2u);
    for (const auto& record : transcript) {
        EXPECT_EQ(record.Message.Text, "Please confirm to delete selected file");
        EXPECT_EQ(record.Message.Icon, PromptIcon::Question);
        EXPECT_EQ(record.Message.Buttons, PromptButtons::YesNo);
    }

    // A file that cannot be deleted keeps its row, and the user is told.
    prompts_->Clear();
    Select(page, "LXSO_3.csv");
    prompts_->Press(PromptButton::Yes);
    page.btnDelete->click();
    EXPECT_TRUE(Exists("LXSO_3.csv"));
    EXPECT_EQ(Column(page, kColFileName), (Texts{"LXSO_2.csv", "LXSO_3.csv"}));
    // The failed delete adds an error message after the confirmation, and no row is removed.
    EXPECT_EQ(prompts_->MessageTexts(),
              (Texts{"Please confirm to delete selected file", "Error deleting selected file"}));
}

TEST_F(ResultsPageTest, AFileThatCannotBeReadShowsTheReadErrorAndAnEmptyTree) {
    for (const char* name : {"good.csv", "vanished.csv", "locked.csv"})
        WriteResults(name, {problem(8, kRun, "Updater", "C:\\u.exe")});
    TframeScheduleScanResult& page = OpenPage();
    // The files are listed before one is removed and one is opened with no sharing, so the page
    // only finds out when each is selected.
    ASSERT_TRUE(DeleteFileA(PathOf("vanished.csv").c_str()));
    HANDLE lock = CreateFileA(PathOf("locked.csv").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);

    const struct {
        const char* name;
        std::string why;
    } cases[] = {
        {"vanished.csv", "The system cannot find the file specified"},
        {"locked.csv",
         "The process cannot access the file because it is being used by another process"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts_->Clear();
        // good.csv is selected first to fill the tree, so the check below shows the tree being
        // cleared, not merely never filled.
        Select(page, "good.csv");
        ASSERT_EQ(page.treeDetail->topLevelItemCount(), 1);
        Select(page, c.name);
        EXPECT_EQ(page.treeDetail->topLevelItemCount(), 0);
        const auto transcript = prompts_->Transcript();
        ASSERT_EQ(transcript.size(), 1u);
        EXPECT_EQ(transcript[0].Message.Text,
                  "Cannot open file \"" + PathOf(c.name) + "\". " + c.why);
        EXPECT_EQ(transcript[0].Message.Caption, "Lumivex");
        EXPECT_EQ(transcript[0].Message.Icon, PromptIcon::Error);
    }
    CloseHandle(lock);
}

TEST_F(ResultsPageTest, DoubleClickOnAProblemOpensItsKeyInTheRegistryEditor) {
    constexpr const char* kRegedit =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit";
    // Sets LastKey, the path the registry editor opens at its next start.
    const auto setLastKey = [&](const std::string& text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kRegedit, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, "LastKey", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
        RegCloseKey(key);
    };
    // Reads LastKey back, or an empty string if the key cannot be opened. One byte of the buffer
    // is held back, so the text always ends in a zero.
    const auto lastKey = [&] {
        HKEY key = nullptr;
        char buffer[512] = {};
        DWORD size = sizeof buffer - 1;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kRegedit, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            RegQueryValueExA(key, "LastKey", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                             &size);
            RegCloseKey(key);
        }
        return std::string(buffer);
    };
    setLastKey("Computer\\HKEY_CURRENT_USER");
    WriteResults("LXSO_1.csv", {problem(3, kOldApp, "", "C:\\Old App")});
    TframeScheduleScanResult& page = OpenPage();
    int started = 0;
    // StartEditor is replaced, so each launch is only counted.
    page.StartEditor = [&] { ++started; };
    Select(page, "LXSO_1.csv");
    QTreeWidgetItem* section = page.treeDetail->topLevelItem(0);
    ASSERT_TRUE(section);
    ASSERT_EQ(section->childCount(), 1);

    // The key path is the text before " Value:", blanks inside the key kept.
    page.treeDetail->itemDoubleClicked(section->child(0), 0);
    // LastKey gets the "Computer\" prefix in front of the problem's key.
    EXPECT_EQ(lastKey(), "Computer\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Old App");
    EXPECT_EQ(started, 1);

    // A section node opens nothing.
    setLastKey("Computer\\HKEY_USERS");
    page.treeDetail->itemDoubleClicked(section, 0);
    EXPECT_EQ(lastKey(), "Computer\\HKEY_USERS");
    EXPECT_EQ(started, 1);
}

TEST_F(ResultsPageTest, OptionsGoesToTheSettingsPageAndItsThirdTab) {
    // Without a settings page the switch fails as any missing page does.
    TframeScheduleScanResult& page = OpenPage();
    page.btnOptions->click();
    EXPECT_EQ(prompts_->MessageTexts(), Texts{"LXE294:: Error loading screen"});
    // The failed switch leaves page index 0 and no active frame, not the results page.
    EXPECT_EQ(lx::ui::TNVLXActiveFrame::CurrentPageIndex(), 0);
    EXPECT_EQ(lx::ui::TNVLXActiveFrame::GetActiveFrame(), nullptr);

    // With one, the settings page is shown and asked for its third tab.
    std::vector<QPointer<lx::ui::test::ProbePage>> settings;
    // Builds the real results page for index 7 and a probe page for any other index, recording
    // each probe so the settings page can be found afterwards.
    lx::ui::SetPageMaker([&](int index) -> std::unique_ptr<lx::ui::TframeParentFrame> {
        if (index == 7)
            return std::make_unique<TframeScheduleScanResult>();
        auto probe = std::make_unique<lx::ui::test::ProbePage>(index);
        settings.emplace_back(probe.get());
        return probe;
    });
    std::vector<std::pair<lx::ui::TframeParentFrame*, int>> opened;
    // The opener receives the frame that was shown and the tab index; the expected index 2 is the
    // third tab.
    TframeScheduleScanResult::SetSettingsTabOpener(
        [&](lx::ui::TframeParentFrame& shown, int tab) { opened.emplace_back(&shown, tab); });
    // The page is opened again, because the failed switch left no page current.
    OpenPage().btnOptions->click();
    ASSERT_EQ(settings.size(), 1u);
    EXPECT_EQ(lx::ui::TNVLXActiveFrame::CurrentPageIndex(), 9);
    ASSERT_EQ(opened.size(), 1u);
    // The opener must have received that very probe page, which was shown under index 9.
    EXPECT_EQ(opened[0].first, settings[0].data());
    EXPECT_EQ(opened[0].second, 2);
}

TEST_F(ResultsPageTest, Screenshot) {
    WriteResults(
        "LXSO_2026314_101502.csv",
        {problem(8, kRun, "Updater", "C:\\Program Files\\Gone\\updater.exe"),
         problem(8, kRun, "Agent", "C:\\Program Files\\Gone\\agent.exe"),
         problem(3, kOldApp, "", "C:\\Program Files\\Old App"),
         problem(7,
                 "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\"
                 "SharedDlls",
                 "C:\\Windows\\System32\\oldlib.dll", "C:\\Windows\\System32\\oldlib.dll")});
    WriteResults("LXSO_2026307_91500.csv", {problem(5, kOldApp, "Font", "C:\\f.ttf")});
    WriteResults("LXSO_2026228_80000.csv", {});
    // Fixed write times give the Date column known values in the picture.
    SetWriteTime("LXSO_2026314_101502.csv", 2026, 3, 14, 10, 21);
    SetWriteTime("LXSO_2026307_91500.csv", 2026, 3, 7, 9, 17);
    SetWriteTime("LXSO_2026228_80000.csv", 2026, 2, 28, 8, 2);
    TframeScheduleScanResult& page = OpenPage();
    Select(page, "LXSO_2026314_101502.csv");
    session_->Main().show();
    // Runs the event loop, so the shown window is laid out and painted before Picture grabs it.
    lx::ui::test::Pump(300);
    const QString dir = QString(LUMIVEX_BINARY_DIR) + "/screenshots";
    QDir().mkpath(dir);
    const QImage shot = session_->Main().Picture();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(dir + "/scheduled_results.png"));
}

} // namespace
} // namespace lx::scan::results::test
