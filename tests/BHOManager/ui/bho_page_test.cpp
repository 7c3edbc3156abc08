// The BHO manager page on a machine made in the test: rows with their marks, the details and
// buttons of a selected row, disable and enable through the buttons, delete after the question,
// sorting, and a picture of the page on the demo machine.
#include "BHOManager/BhoPlant.h"
#include "BHOManager/ui/BHOManagerFrame.h"
#include "BHOManager/ui/BhoPages.h"
#include "Common/SharedBackupFolder.h"
#include "platform/demo/DemoMachine.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/ui_fixture.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace lx::bho::ui {
namespace {

using common::PromptButton;
using namespace lx::bho::test;

const std::string kPf = "C:\\Program Files";
const std::string kPf86 = "C:\\Program Files (x86)";
const std::string kAlpha = "{A0000000-0000-0000-0000-000000000001}";
const std::string kBeta = "{B0000000-0000-0000-0000-000000000002}";
const std::string kGone = "{C0000000-0000-0000-0000-000000000003}";

class BhoPageTest : public lx::ui::test::UiTest {
protected:
    void SetUp() override { RegisterBhoPages(); }

    TframeBHOManager& open() {
        auto* page = dynamic_cast<TframeBHOManager*>(lx::ui::TNVLXActiveFrame::ShowPage(3));
        if (!page)
            throw std::runtime_error("page not shown");
        waitForList(*page);
        return *page;
    }
    static void waitForList(TframeBHOManager& page) {
        lx::ui::test::Pump(50);
        EXPECT_TRUE(lx::ui::test::Pump(20000, [&] { return !page.Enumerating(); }));
        lx::ui::test::Pump(50);
    }
    // The row of a class in a view, or -1.
    static int rowOf(TframeBHOManager& page, const std::string& clsid, bool view64) {
        for (int r = 0; r < page.lstBHO->rowCount(); ++r) {
            const TBhoInfo* info = page.RecordOfRow(r);
            if (info && info->ClassId == clsid && (info->Wow64 != 0) == view64)
                return r;
        }
        return -1;
    }
    void plantThree() {
        plantModule(kPf86 + "\\Alpha\\alpha.dll", false, "Alpha Soft", " toolbar", "1.2.3.4");
        plantBho(kAlpha, false, "Alpha Helper", kPf86 + "\\Alpha\\alpha.dll");
        plantModule(kPf + "\\Beta\\beta.dll", true, "Beta Soft", "", "6.0");
        plantBho(kBeta, true, "Beta Helper", kPf + "\\Beta\\beta.dll");
        plantBho(kGone, false, "Gone Helper", kPf86 + "\\Gone\\gone.dll");
    }
    void shot(const QString& name) {
        session_->Main().show();
        lx::ui::test::Pump(300);
        const QString folder = QString(LUMIVEX_BINARY_DIR) + "/screenshots";
        QDir().mkpath(folder);
        EXPECT_TRUE(session_->Main().Picture().save(folder + "/" + name));
    }
};

TEST_F(BhoPageTest, RowsDetailsAndButtons) {
    StartMain();
    plantThree();
    TframeBHOManager& page = open();
    ASSERT_EQ(page.lstBHO->rowCount(), 3);
    QStringList headers;
    for (int c = 0; c < page.lstBHO->columnCount(); ++c)
        headers << page.lstBHO->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, (QStringList{"", "BHO Component", "Platform", "CLSID", "Description",
                                    "Version", "Path"}));
    const int beta = rowOf(page, kBeta, true);
    ASSERT_GE(beta, 0);
    EXPECT_EQ(page.MarkOfRow(beta), kEnabledMark);
    EXPECT_EQ(page.lstBHO->item(beta, kColName)->text(), "Beta Helper");
    EXPECT_EQ(page.lstBHO->item(beta, kColPlatform)->text(), "64-bit");
    EXPECT_EQ(page.lstBHO->item(beta, kColClsid)->text(), QString::fromStdString(kBeta));
    EXPECT_TRUE(page.lstBHO->item(beta, kColVersion)->text().isEmpty());
    EXPECT_EQ(page.lstBHO->item(rowOf(page, kAlpha, false), kColPlatform)->text(), "32-bit");

    EXPECT_FALSE(page.btnEnable->isEnabled());
    EXPECT_FALSE(page.btnDisable->isEnabled());
    EXPECT_FALSE(page.btnDelete->isEnabled());
    page.lstBHO->selectRow(rowOf(page, kAlpha, false));
    EXPECT_EQ(page.lblBHOName->text(), "BHO Name: Alpha Helper");
    EXPECT_EQ(page.lblDescription->text(), "Description: Alpha Soft toolbar");
    EXPECT_EQ(page.lblVersion->text(), "Version: 1.2.3.4");
    EXPECT_EQ(page.lblPath->text(), "Path: C:\\Program Files (x86)\\Alpha\\alpha.dll");
    EXPECT_FALSE(page.btnEnable->isEnabled());
    EXPECT_TRUE(page.btnDisable->isEnabled());
    EXPECT_TRUE(page.btnDelete->isEnabled());
    page.lstBHO->selectRow(rowOf(page, kGone, false));
    EXPECT_EQ(page.lblDescription->text(), "Description: MODULE NOTFOUND");
}

TEST_F(BhoPageTest, DisableAndEnableThroughTheButtons) {
    StartMain();
    plantThree();
    TframeBHOManager& page = open();
    page.lstBHO->selectRow(rowOf(page, kBeta, true));
    page.btnDisable->click();
    waitForList(page);
    const int row = rowOf(page, kBeta, true);
    ASSERT_GE(row, 0);
    EXPECT_EQ(page.MarkOfRow(row), kDisabledMark);
    EXPECT_TRUE(std::filesystem::exists(
        *common::MachineHostPath(common::GetBackupFolder() + "\\Bho\\beta.dll")));
    page.lstBHO->selectRow(row);
    EXPECT_TRUE(page.btnEnable->isEnabled());
    EXPECT_FALSE(page.btnDisable->isEnabled());
    EXPECT_EQ(page.lblVersion->text(), "Version: 6.0"); // read from the kept copy
    page.btnEnable->click();
    waitForList(page);
    EXPECT_EQ(page.MarkOfRow(rowOf(page, kBeta, true)), kEnabledMark);
    EXPECT_TRUE(prompts_->MessageTexts().empty());

    // A module that is not there cannot be disabled: the message, and the list as it was.
    page.lstBHO->selectRow(rowOf(page, kGone, false));
    page.btnDisable->click();
    EXPECT_EQ(prompts_->MessageTexts(), std::vector<std::string>{std::string(kFileInUseText)});
    EXPECT_EQ(page.lstBHO->rowCount(), 3);
    EXPECT_EQ(page.MarkOfRow(rowOf(page, kGone, false)), kEnabledMark);
}

TEST_F(BhoPageTest, DeleteAsksFirstAndRemovesTheRow) {
    StartMain();
    plantThree();
    TframeBHOManager& page = open();
    page.lstBHO->selectRow(rowOf(page, kGone, false));
    prompts_->Press(PromptButton::No);
    page.btnDelete->click();
    EXPECT_EQ(page.lstBHO->rowCount(), 3);
    prompts_->Press(PromptButton::Yes);
    page.btnDelete->click();
    EXPECT_EQ(prompts_->MessageTexts(),
              (std::vector<std::string>{std::string(kDeleteQuestionText),
                                        std::string(kDeleteQuestionText)}));
    EXPECT_EQ(page.lstBHO->rowCount(), 2);
    EXPECT_EQ(rowOf(page, kGone, false), -1);
    // The other rows still name their own records.
    EXPECT_EQ(page.RecordOfRow(rowOf(page, kBeta, true))->Name, "Beta Helper");
    EXPECT_EQ(page.RecordOfRow(rowOf(page, kAlpha, false))->Name, "Alpha Helper");
    page.btnRefresh->click();
    waitForList(page);
    EXPECT_EQ(page.lstBHO->rowCount(), 2);
}

TEST_F(BhoPageTest, ColumnClicksSortAndReverse) {
    StartMain();
    plantThree();
    TframeBHOManager& page = open();
    auto names = [&] {
        QStringList out;
        for (int r = 0; r < page.lstBHO->rowCount(); ++r)
            out << page.lstBHO->item(r, kColName)->text();
        return out;
    };
    page.lstBHO->selectRow(rowOf(page, kBeta, true));
    page.ColumnClick(kColName);
    EXPECT_EQ(names(), (QStringList{"Alpha Helper", "Beta Helper", "Gone Helper"}));
    page.ColumnClick(kColName);
    EXPECT_EQ(names(), (QStringList{"Gone Helper", "Beta Helper", "Alpha Helper"}));
    EXPECT_EQ(page.lblBHOName->text(), "BHO Name: Beta Helper"); // the selection follows
    page.ColumnClick(kColPlatform);
    EXPECT_EQ(page.lstBHO->item(2, kColPlatform)->text(), "64-bit");
    EXPECT_EQ(page.RecordOfRow(2)->ClassId, kBeta);
}

TEST_F(BhoPageTest, PictureOnTheDemoMachine) {
    std::filesystem::remove_all(dir_);
    const auto made = platform::demo::createDemoMachine(dir_, {});
    ASSERT_TRUE(made.ok) << made.error;
    StartMain();
    TframeBHOManager& page = open();
    EXPECT_EQ(page.lstBHO->rowCount(), 10);
    page.lstBHO->selectRow(rowOf(page, "{DE30B0B0-0000-4000-8000-000000000011}", true));
    page.btnDisable->click();
    waitForList(page);
    page.ColumnClick(kColName);
    page.lstBHO->selectRow(rowOf(page, "{DE30B0B0-0000-4000-8000-000000000011}", true));
    EXPECT_EQ(page.lblVersion->text(), "Version: 3.1.0.12");
    session_->Main().resize(900, 600);
    shot("bho_manager.png");
}

} // namespace
} // namespace lx::bho::ui
