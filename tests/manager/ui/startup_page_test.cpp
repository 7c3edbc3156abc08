// The startup manager page on the demo machine: the rows, sorting, the moves through the page
// with the scripted prompts standing in for the user, "Add Program", the file-properties dialog
// made at start-up, and pictures of the page and the dialog (build/screenshots).

#include "manager/ui/AddStartupProgramDialog.h"
#include "manager/ui/FilePropertiesDialog.h"
#include "manager/ui/ManagerPages.h"
#include "manager/ui/StartupManagerFrame.h"
#include "platform/demo/DemoMachine.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/ui_fixture.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace lx::manager::ui {
namespace {

using common::PromptButton;
using lx::ui::test::Pump;

// Each test gets a demo machine built from scratch under dir_ and a main window started with the
// manager pages registered, then reaches the startup page through open().
class StartupPageTest : public lx::ui::test::UiTest {
protected:
    // dir_ is removed first so a change made by an earlier test, such as a disabled or added
    // entry, cannot show up in the next one; RegisterManagerPages has to run before StartMain so
    // the startup page exists when open() asks for it.
    void SetUp() override {
        std::filesystem::remove_all(dir_);
        platform::demo::DemoOptions options;
        const auto made = platform::demo::createDemoMachine(dir_, options);
        // Stops the test before the main window starts when the demo machine could not be made,
        // reporting made.error.
        ASSERT_TRUE(made.ok) << made.error;
        RegisterManagerPages(services_);
        StartMain(services_);
    }

    // Shows the page through the active-frame switcher, then pumps events for up to 20000 ms until
    // enumeration has finished, so the table is complete before a test reads it; throws when the
    // shown page is not a TframeWindowsStartupManger, since the reference has nothing to bind to.
    TframeWindowsStartupManger& open() {
        auto* page = dynamic_cast<TframeWindowsStartupManger*>(
            lx::ui::TNVLXActiveFrame::ShowPage(kStartupPageIndex));
        if (!page)
            throw std::runtime_error("page not shown");
        // EXPECT, not ASSERT: a timeout is recorded but the page is still returned.
        EXPECT_TRUE(Pump(20000, [page] { return !page->Enumerating(); }));
        return *page;
    }
    // Flattens each row into one string of the cells from kColStatus through kColLocation joined
    // by "|", so a test can look for a whole row at once; every cell in that range must have an
    // item.
    static std::vector<std::string> rows(const TframeWindowsStartupManger& page) {
        std::vector<std::string> out;
        for (int r = 0; r < page.lstStartupProgram->rowCount(); ++r) {
            std::string row;
            // The separator goes before each cell but the first, so there is no leading "|"; an
            // empty cell still adds its separator, which gives the "||" in the startup-folder
            // rows, whose third cell is empty.
            for (int c = kColStatus; c <= kColLocation; ++c)
                row += (c == kColStatus ? "" : "|") +
                       page.lstStartupProgram->item(r, c)->text().toStdString();
            out.push_back(row);
        }
        return out;
    }
    // Returns the first row whose name cell equals name and, when status is non-empty, whose
    // status cell equals status too; -1 when no row matches. The status filter tells namesakes
    // apart, such as the enabled and the disabled "Demo Suite Tray".
    static int rowOf(const TframeWindowsStartupManger& page, const std::string& name,
                     const std::string& status = {}) {
        for (int r = 0; r < page.lstStartupProgram->rowCount(); ++r)
            if (page.lstStartupProgram->item(r, kColName)->text().toStdString() == name &&
                (status.empty() ||
                 page.lstStartupProgram->item(r, kColStatus)->text().toStdString() == status))
                return r;
        return -1;
    }
    // Pumps for 300 ms so the widget is painted, makes the screenshots folder under the build
    // tree, and saves the grab there; a failed save is a failed expectation, not an abort.
    void shot(QWidget& widget, const QString& name) {
        Pump(300);
        const QString folder = QString(LUMIVEX_BINARY_DIR) + "/screenshots";
        QDir().mkpath(folder);
        EXPECT_TRUE(widget.grab().save(folder + "/" + name));
    }

    lx::ui::MainServices services_;
};

TEST_F(StartupPageTest, DemoRowsAndPicture) {
    auto& page = open();
    const auto all = rows(page);
    auto has = [&](const std::string& row) {
        return std::find(all.begin(), all.end(), row) != all.end();
    };
    // Rows are matched whole, so status, name, the third cell, path and location must all agree;
    // the last case checks that a name outside ASCII reaches the table unchanged.
    EXPECT_TRUE(has("Enabled|DemoStartAgent|64-bit|C:\\Program Files\\Demo Startup\\startagent.exe|"
                    "Registry\\All Users\\Run"));
    EXPECT_TRUE(has("Disabled|DemoStartAgent32Old|32-bit|C:\\Program Files (x86)\\Demo "
                    "Startup\\startagent32.exe|Registry\\All Users\\Run"));
    EXPECT_TRUE(has("Enabled|Demo Suite Tray||C:\\Program Files\\Demo Suite\\tray.exe|All Users "
                    "Startup Folder"));
    EXPECT_TRUE(has("Disabled|Demo Suite Tray||C:\\Program Files\\Demo Suite\\tray.exe|All Users "
                    "Startup Folder"));
    EXPECT_TRUE(has("Enabled|Программа 日本||C:\\Program Files (x86)\\Demo "
                    "Startup\\startagent32.exe|Current User Startup Folder"));
    // The page must not list a "Demo Capital" entry at all.
    EXPECT_EQ(rowOf(page, "Demo Capital"), -1);
    // Nothing selected: only Add.
    EXPECT_FALSE(page.mnuRemove->isEnabled());
    EXPECT_TRUE(page.mnuAdd->isEnabled());
    EXPECT_FALSE(page.btnEnable->isVisible());
    // The window is shown and pumped before the selection so the picture has the painted page with
    // the DemoStartAgent row selected and scrolled into view.
    session_->Main().show();
    Pump(200);
    const int agent = rowOf(page, "DemoStartAgent");
    page.lstStartupProgram->selectRow(agent);
    page.lstStartupProgram->scrollToItem(page.lstStartupProgram->item(agent, kColIcon));
    shot(session_->Main(), "startup_manager.png");
}

TEST_F(StartupPageTest, SortingByAColumnAndBack) {
    auto& page = open();
    // The first sort on the name column is expected to give ascending names, compared
    // case-insensitively and by locale.
    page.SortByColumn(kColName);
    std::vector<QString> names;
    for (int r = 0; r < page.lstStartupProgram->rowCount(); ++r)
        names.push_back(page.lstStartupProgram->item(r, kColName)->text());
    // Neighbours are compared after lowering both, so "alpha" before "Beta" passes; equal names
    // give 0 and are allowed.
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_LE(QString::localeAwareCompare(names[i - 1].toLower(), names[i].toLower()), 0);
    // Sorting again on the same column is expected to reverse the order, so the name that was last
    // now comes first.
    page.SortByColumn(kColName);
    EXPECT_EQ(page.lstStartupProgram->item(0, kColName)->text(), names.back());
    // Rows keep their records.
    for (int r = 0; r < page.lstStartupProgram->rowCount(); ++r)
        EXPECT_EQ(QString::fromStdString(page.RowRecord(r).Name),
                  page.lstStartupProgram->item(r, kColName)->text());
}

// Drives Disable with scripted answers: Cancel leaves the row enabled, Ok disables it, moves its
// record under RunOnce\Disabled and enables the Enable item, and the question asked is
// kDisableQuestion.
TEST_F(StartupPageTest, DisableEnableAndCollisionThroughThePage) {
    auto& page = open();
    int row = rowOf(page, "DemoStartAgent");
    ASSERT_GE(row, 0);
    page.lstStartupProgram->selectRow(row);
    EXPECT_TRUE(page.mnuDisable->isEnabled());
    EXPECT_FALSE(page.mnuEnable->isEnabled());
    // The answer is set before DisableClick because the prompt shown during the click takes it
    // from here.
    prompts_->Press(PromptButton::Cancel);
    page.DisableClick();
    // After Cancel the same row index is still "Enabled": nothing was changed or reordered.
    EXPECT_EQ(page.lstStartupProgram->item(row, kColStatus)->text(), "Enabled");
    prompts_->Press(PromptButton::Ok);
    page.DisableClick();
    EXPECT_EQ(page.lstStartupProgram->item(row, kColStatus)->text(), "Disabled");
    EXPECT_EQ(page.RowRecord(row).KeyPath,
              "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\Disabled");
    EXPECT_TRUE(page.mnuEnable->isEnabled());
    EXPECT_EQ(prompts_->MessageTexts().back(), kDisableQuestion);
    // A RunOnce entry, once disabled, is not listed again.
    page.Refresh();
    Pump(20000, [&] { return !page.Enumerating(); });
    EXPECT_EQ(rowOf(page, "DemoStartAgent"), -1);

    // The enabled "Demo Suite Tray" has a disabled namesake: it stays enabled.
    row = rowOf(page, "Demo Suite Tray", "Enabled");
    ASSERT_GE(row, 0);
    page.lstStartupProgram->selectRow(row);
    prompts_->Press(PromptButton::Ok);
    // Even with Ok pressed the row is expected to stay "Enabled", because a disabled entry of the
    // same name already exists.
    page.DisableClick();
    EXPECT_EQ(page.lstStartupProgram->item(row, kColStatus)->text(), "Enabled");
}

// AddClick hands the dialog to the RunAddDialog hook, which fills it in place of the user: the
// first attempt is expected to be refused with "Program already exists", and the second, with "Add
// To" index 1, to add a row under Registry\Current User\Run.
TEST_F(StartupPageTest, AddProgramDialog) {
    auto& page = open();
    page.RunAddDialog = [](TfrmAddStartupProgram& dialog) {
        // Ok stays disabled until name, target and an "Add To" choice are all set; index 0 is the
        // first choice.
        EXPECT_FALSE(dialog.btnOk->isEnabled());
        dialog.txtProgramName->setText("DemoSuiteTray");
        dialog.txtTarget->setText("C:\\Program Files\\Demo Suite\\tray.exe");
        EXPECT_FALSE(dialog.btnOk->isEnabled()); // "Add To" not chosen yet
        dialog.cmbAddTo->setCurrentIndex(0);
        EXPECT_TRUE(dialog.btnOk->isEnabled());
        dialog.OkClick();
    };
    page.AddClick();
    EXPECT_EQ(prompts_->MessageTexts().back(), "Program already exists");
    // Waits until no enumeration is running before the second attempt.
    Pump(20000, [&] { return !page.Enumerating(); });
    page.RunAddDialog = [](TfrmAddStartupProgram& dialog) {
        dialog.txtProgramName->setText("Фото 日本");
        dialog.txtTarget->setText("C:\\Program Files\\Demo Suite\\viewer.exe");
        // Index 1 of "Add To" is expected to produce the Current User Run location checked below.
        dialog.cmbAddTo->setCurrentIndex(1);
        dialog.OkClick();
    };
    page.AddClick();
    Pump(20000, [&] { return !page.Enumerating(); });
    const int row = rowOf(page, "Фото 日本");
    ASSERT_GE(row, 0);
    EXPECT_EQ(page.lstStartupProgram->item(row, kColLocation)->text(),
              "Registry\\Current User\\Run");
}

// The properties dialog must already exist as a child of the main window before any page is
// opened, and PropertiesClick must reuse that very object; the hook checks that it opens on its
// first tab with the selected row's data, then saves pictures of both tabs.
TEST_F(StartupPageTest, PropertiesDialogMadeAtStartShowsTheVersion) {
    // Made with the main window, before any page.
    auto* made = session_->Main().findChild<TfrmFileProperties*>("frmFileProperties");
    ASSERT_NE(made, nullptr);
    auto& page = open();
    // The DemoWelcome row points at startagent32.exe, so the product, version and vendor expected
    // below describe that file.
    page.lstStartupProgram->selectRow(rowOf(page, "DemoWelcome"));
    bool shown = false;
    page.RunPropertiesDialog = [&](TfrmFileProperties& dialog) {
        shown = true;
        EXPECT_EQ(&dialog, made);
        EXPECT_EQ(dialog.pgProperties->currentIndex(), 0);
        EXPECT_EQ(dialog.txtProgramName->text(), "DemoWelcome");
        EXPECT_EQ(dialog.txtPath->text(),
                  "C:\\Program Files (x86)\\Demo Startup\\startagent32.exe");
        EXPECT_EQ(dialog.lblProduct->text(), "Product: Demo Start Agent");
        EXPECT_EQ(dialog.lblVersion->text(), "Version: 3.1.32.0");
        // Cell (1, 1) is the second row, second column of the file-info table, expected to read
        // "Demo Vendor".
        EXPECT_EQ(dialog.lstFileInfo->item(1, 1)->text(), "Demo Vendor");
        // Shown before the grab so the pictures have painted content, and hidden again so the
        // dialog does not stay open after the hook returns.
        dialog.show();
        shot(dialog, "file_properties.png");
        dialog.pgProperties->setCurrentIndex(1);
        shot(dialog, "file_properties_info.png");
        dialog.hide();
    };
    page.PropertiesClick();
    // Proves the hook ran at all; the expectations inside it cannot show that by themselves.
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace lx::manager::ui
