/*
 * Drives the registry search and registry monitor pages of the main window through their widgets
 * and handlers, with canned prompt answers. It checks both the rows on screen and what reaches the
 * registry and the monitor's key and log files. ToolsPageTest clears the shared monitor event list
 * around each test, registers the tools pages and starts the main window. open switches to a page
 * by index, tick sets the check lists, and runSearch blocks until a search ends. Two tests also
 * save screenshots of the filled pages.
 */
#include "Common/SharedMonitorEvents.h"
#include "platform/win32/RegistryApi.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/ui_fixture.h"
#include "tools/MonitorFiles.h"
#include "tools/RegistryMonitorService.h"
#include "tools/ui/RegistryMonitorFrame.h"
#include "tools/ui/SearchRegistryFrame.h"
#include "tools/ui/SearchResultModel.h"
#include "tools/ui/ToolsPages.h"

#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

namespace lx::tools::ui {
namespace {

using common::PromptButton;

// Writes a REG_SZ value with its terminating NUL counted in the size, creating the key first if
// needed.
void setString(const std::string& path, const std::string& name, const std::string& data) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &h, nullptr),
              0);
    RegSetValueExA(h, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>(data.size() + 1));
    RegCloseKey(h);
}

// Opens the key read-only and reports whether that worked.
bool keyExists(const std::string& path) {
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &h) != 0)
        return false;
    RegCloseKey(h);
    return true;
}

class ToolsPageTest : public lx::ui::test::UiTest {
protected:
    void SetUp() override {
        // Clearing the shared list before and after keeps one test's monitor records out of the
        // next test's pages.
        common::SharedMonitorEventList().Clear();
        RegisterToolsPages(services_);
        StartMain(services_);
    }
    void TearDown() override { common::SharedMonitorEventList().Clear(); }

    template <class Page> Page& open(int index) {
        // The cast yields null when the page at that index is of another type; throwing stops the
        // test instead of using a bad reference.
        auto* page = dynamic_cast<Page*>(lx::ui::TNVLXActiveFrame::ShowPage(index));
        if (!page)
            throw std::runtime_error("page not shown");
        return *page;
    }
    // Shows the window and pumps for 300 ms so it paints, then saves its picture under the binary
    // dir's screenshots folder.
    void shot(const QString& name) {
        session_->Main().show();
        lx::ui::test::Pump(300);
        const QString folder = QString(LUMIVEX_BINARY_DIR) + "/screenshots";
        QDir().mkpath(folder);
        EXPECT_TRUE(session_->Main().Picture().save(folder + "/" + name));
    }
    // Unchecks every row first, so only the listed rows end up checked.
    static void tick(QListWidget* list, std::initializer_list<int> rows) {
        for (int r = 0; r < list->count(); ++r)
            list->item(r)->setCheckState(Qt::Unchecked);
        for (int r : rows)
            list->item(r)->setCheckState(Qt::Checked);
    }
    void runSearch(TframeSearchRegistry& page, const QString& text) {
        page.txtToSearch->setText(text);
        page.SearchReg();
        // A search that has not ended after 20 s fails the expectation.
        EXPECT_TRUE(lx::ui::test::Pump(20000, [&] { return !page.Searching(); }));
    }

    lx::ui::MainServices services_;
};

TEST_F(ToolsPageTest, SearchFillsTheListAndRestoresTheControls) {
    // Three values whose key path, name or data contain "demo" in mixed case.
    setString("Software\\Demo\\Run", "Updater", "C:\\Program Files\\Demo\\update.exe /silent");
    setString("Software\\Demo\\RunOnce", "", "demo setup");
    setString("Software\\Other", "DemoPath", "C:\\Demo");
    auto& page = open<TframeSearchRegistry>(kSearchPageIndex);
    EXPECT_FALSE(page.btnStop->isEnabled());

    // "Match Whole word" alone is not an option to search by.
    tick(page.chkSearchReg, {1});
    // Option 3 alone makes SearchReg show kSearchMissingText and start nothing.
    tick(page.chkSearchOpt, {3});
    page.txtToSearch->setText("demo");
    page.SearchReg();
    ASSERT_FALSE(prompts_->MessageTexts().empty());
    EXPECT_EQ(prompts_->MessageTexts().back(), kSearchMissingText);
    EXPECT_FALSE(page.Searching());

    // With options 0 to 2, four rows come back, and the controls return to their idle state.
    tick(page.chkSearchOpt, {0, 1, 2});
    runSearch(page, "demo");
    EXPECT_TRUE(page.btnSearch->isEnabled());
    EXPECT_FALSE(page.btnStop->isEnabled());
    EXPECT_TRUE(page.txtToSearch->isEnabled());
    const SearchResultModel& rows = page.Results();
    ASSERT_EQ(rows.rowCount(), 4);
    EXPECT_EQ(page.lblOveralScan->text(), "4 items found");
    std::vector<std::string> found;
    for (int r = 0; r < rows.rowCount(); ++r)
        found.push_back(rows.CellText(r, 0) + "|" + rows.CellText(r, 2));
    EXPECT_NE(std::find(found.begin(), found.end(), "HKEY_CURRENT_USER\\Software|Demo"),
              found.end());
    EXPECT_NE(std::find(found.begin(), found.end(), "HKEY_CURRENT_USER\\Software\\Demo\\RunOnce|"),
              found.end());

    // A right click takes the cell's text for the web search; an empty cell disables it.
    ASSERT_TRUE(page.PrepareMenu(0, 0));
    // WebText holds the clicked cell's text.
    EXPECT_EQ(page.WebText(), rows.CellText(0, 0));
    EXPECT_TRUE(page.mnuWeb->isEnabled());
    // Keeps the last row whose data column is empty; right-clicking that cell disables the web
    // entry.
    int emptyDataRow = -1;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.CellText(r, 3).empty())
            emptyDataRow = r;
    ASSERT_GE(emptyDataRow, 0);
    ASSERT_TRUE(page.PrepareMenu(emptyDataRow, 3));
    EXPECT_FALSE(page.mnuWeb->isEnabled());
    // A row one past the end is refused.
    EXPECT_FALSE(page.PrepareMenu(rows.rowCount(), 0));
    page.SelectRow(1);
    shot("registry_search.png");
}

TEST_F(ToolsPageTest, SearchingAgainRightAfterStopShowsOnlyTheNewSearch) {
    // 150 keys × 20 values = 3000 values, each holding both search words.
    for (int k = 0; k < 150; ++k)
        for (int v = 0; v < 20; ++v)
            setString("Software\\Bulk\\K" + std::to_string(k), "v" + std::to_string(v),
                      "old-text new-text");
    auto& page = open<TframeSearchRegistry>(kSearchPageIndex);
    tick(page.chkSearchReg, {1});
    tick(page.chkSearchOpt, {0});
    page.txtToSearch->setText("old-text");
    page.SearchReg();
    // A 30 ms pump lets the first search get going before it is stopped.
    lx::ui::test::Pump(30);
    page.StopClick();
    EXPECT_TRUE(page.btnSearch->isEnabled());
    runSearch(page, "new-text");
    // Every value matches "new-text", so the count is exactly 3000, shown with a thousands
    // separator.
    EXPECT_EQ(page.Results().rowCount(), 3000);
    EXPECT_EQ(page.lblOveralScan->text(), "3,000 items found");
    // Samples rows 0, 997, 1994 and 2991.
    for (int r = 0; r < page.Results().rowCount(); r += 997)
        EXPECT_EQ(page.Results().CellText(r, 3), "old-text new-text");
    // No late notice of the first search ends the second one's display.
    lx::ui::test::Pump(200);
    // After a further 200 ms the count and the idle state are unchanged.
    EXPECT_EQ(page.Results().rowCount(), 3000);
    EXPECT_FALSE(page.Searching());
}

TEST_F(ToolsPageTest, DeleteKeyRemovesTheRowAndOnlyTheMatchedKey) {
    setString("Software\\CV\\Run", "a", "1");
    setString("Software\\CV", "keep", "1");
    setString("Software\\CV\\Runner", "b", "1");
    auto& page = open<TframeSearchRegistry>(kSearchPageIndex);
    tick(page.chkSearchReg, {1});
    // With options 1 and 3, "run" matches only the Run key, not Runner and not the values named a
    // or keep.
    tick(page.chkSearchOpt, {1, 3});
    runSearch(page, "run");
    ASSERT_EQ(page.Results().rowCount(), 1);

    // Answering No drops the row from the list but leaves the key in the registry.
    prompts_->Press(PromptButton::No);
    page.SelectRow(0);
    page.DeleteKeyClick();
    EXPECT_EQ(page.Results().rowCount(), 0);
    EXPECT_TRUE(keyExists("Software\\CV\\Run"));

    runSearch(page, "run");
    // Answering Yes deletes the matched key alone; its sibling Runner and its parent CV remain.
    prompts_->Press(PromptButton::Yes);
    page.SelectRow(0);
    page.DeleteKeyClick();
    EXPECT_EQ(page.Results().rowCount(), 0);
    EXPECT_FALSE(keyExists("Software\\CV\\Run"));
    EXPECT_TRUE(keyExists("Software\\CV\\Runner"));
    EXPECT_TRUE(keyExists("Software\\CV"));
}

TEST_F(ToolsPageTest, MonitorAddsKeysRecordsChangesAndClearsOneKeysLog) {
    setString("Software\\Watch\\A", "v", "1");
    setString("Software\\Watch\\B", "v", "1");
    auto& page = open<TframeRegistryMonitor>(kMonitorPageIndex);
    // The list starts with one entry, the All Keys item, which is why counts below run one above
    // the number of keys.
    EXPECT_EQ(page.lstKeys->count(), 1);
    // The hint about an empty list comes after a second.
    lx::ui::test::Pump(1300, [&] { return !prompts_->MessageTexts().empty(); });
    ASSERT_FALSE(prompts_->MessageTexts().empty());
    EXPECT_EQ(prompts_->MessageTexts().back(), kNoKeysText);

    // A lower-case root adds nothing.
    page.PickPath = [](QWidget*) {
        return std::optional<std::string>("hkey_current_user\\Software");
    };
    page.AddClick();
    EXPECT_EQ(page.lstKeys->count(), 1);

    page.PickPath = [](QWidget*) {
        return std::optional<std::string>("HKEY_CURRENT_USER\\Software\\Watch");
    };
    // The Yes answer makes the add take in the sub-keys A and B along with Watch, in that order.
    prompts_->Press(PromptButton::Yes);
    page.AddClick();
    EXPECT_EQ(page.Keys(), (std::vector<std::string>{"HKEY_CURRENT_USER\\Software\\Watch",
                                                     "HKEY_CURRENT_USER\\Software\\Watch\\A",
                                                     "HKEY_CURRENT_USER\\Software\\Watch\\B"}));
    // The saved keys file matches the page's list, and the running watchdog has all three keys
    // active.
    EXPECT_EQ(ReadMonitorKeys(MonitorKeysPath()), page.Keys());
    auto service = MonitorService();
    ASSERT_TRUE(service);
    ASSERT_TRUE(service->Watchdog());
    EXPECT_EQ(service->Watchdog()->ActiveCount(), 3);

    setString("Software\\Watch\\A", "v", "2");
    // Each change is awaited for up to 3 s. The value change comes first and carries the value's
    // full path, while the added value comes second.
    ASSERT_TRUE(lx::ui::test::Pump(3000, [&] { return page.lv_results->rowCount() == 1; }));
    setString("Software\\Watch\\B", "new", "x");
    ASSERT_TRUE(lx::ui::test::Pump(3000, [&] { return page.lv_results->rowCount() == 2; }));
    EXPECT_EQ(page.lv_results->item(0, 1)->text(), "Value changed");
    EXPECT_EQ(page.lv_results->item(0, 2)->text(), "HKEY_CURRENT_USER\\Software\\Watch\\A\\v");
    EXPECT_EQ(page.lv_results->item(1, 1)->text(), "Value added");
    shot("registry_monitor.png");

    // Delete with "All Keys" selected does nothing.
    page.lstKeys->clearSelection();
    // Item 0 is All Keys; Delete with it selected leaves all four entries.
    page.lstKeys->item(0)->setSelected(true);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(page.lstKeys, &del);
    EXPECT_EQ(page.lstKeys->count(), 4);

    // "Clear Log" with key A selected removes A's record only, in memory and in the file.
    page.lstKeys->clearSelection();
    // Item 2 is A (All Keys, Watch, A, B); with A selected the table shows A's one record only.
    page.lstKeys->item(2)->setSelected(true);
    ASSERT_EQ(page.lv_results->rowCount(), 1);
    prompts_->Press(PromptButton::Yes);
    page.ClearLogClick();
    EXPECT_EQ(page.lv_results->rowCount(), 0);
    std::vector<std::string> log;
    ASSERT_TRUE(ReadMonitorLog(MonitorLogPath(), log));
    // Five lines remain, one record of B's, with its kind at index 1 and its key path at index 2.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[1], "Value added");
    EXPECT_EQ(log[2], "HKEY_CURRENT_USER\\Software\\Watch\\B");
}

TEST_F(ToolsPageTest, RemoveTakesTheSelectedKeysOutOfTheListTheFileAndTheWatch) {
    setString("Software\\R1", "v", "1");
    setString("Software\\R2", "v", "1");
    // The keys file is written before the page opens, so the page loads R1 and R2 below All Keys.
    ASSERT_TRUE(WriteMonitorKeys(
        MonitorKeysPath(), {"HKEY_CURRENT_USER\\Software\\R1", "HKEY_CURRENT_USER\\Software\\R2"}));
    auto& page = open<TframeRegistryMonitor>(kMonitorPageIndex);
    ASSERT_EQ(page.lstKeys->count(), 3);
    page.lstKeys->clearSelection();
    // Item 2 is R2, and selecting it enables Remove.
    page.lstKeys->item(2)->setSelected(true);
    EXPECT_TRUE(page.btnRemove->isEnabled());

    // The question's default is No: an unanswered box removes nothing.
    page.RemoveClick();
    EXPECT_EQ(page.lstKeys->count(), 3);

    prompts_->Press(PromptButton::Yes);
    // With Yes, R2 leaves the list, the saved file and the watchdog, which keeps one key.
    page.RemoveClick();
    EXPECT_EQ(page.Keys(), (std::vector<std::string>{"HKEY_CURRENT_USER\\Software\\R1"}));
    EXPECT_EQ(ReadMonitorKeys(MonitorKeysPath()), page.Keys());
    auto service = MonitorService();
    ASSERT_TRUE(service && service->Watchdog());
    EXPECT_EQ(service->Watchdog()->KeyCount(), 1);
}

} // namespace
} // namespace lx::tools::ui
