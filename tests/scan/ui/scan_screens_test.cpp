// The whole main job on the demo machine, with a picture of each step in
// <build>/screenshots: the selection view, the progress view mid-scan, the results view and the
// fix dialog's end state.

#include "Common/PromptService.h"
#include "ScanPageFixture.h"
#include "platform/demo/DemoMachine.h"
#include "scan/ui/FixErrorDialog.h"
#include "scan/ui/ResultsView.h"
#include "shell/ui/MainWindow.h"

#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

namespace lx::scan::ui::test {
namespace {

using common::PromptButton;

class ScanScreensTest : public ScanPageTest {
protected:
    ScanScreensTest() {
        std::filesystem::remove_all(dir_);
        lx::platform::demo::DemoOptions options;
        const auto made = lx::platform::demo::createDemoMachine(dir_, options);
        EXPECT_TRUE(made.ok) << made.error;
        out_ = std::filesystem::path(LUMIVEX_BINARY_DIR) / "screenshots";
        std::filesystem::create_directories(out_);
    }

    void Save(const char* name) {
        const QImage picture = session_->Main().Picture();
        EXPECT_TRUE(picture.save(QString::fromStdString((out_ / name).string())));
    }

    std::filesystem::path out_;
};

TEST_F(ScanScreensTest, TheMainJobOnTheDemoMachine) {
    auto& page = OpenScanPage();
    session_->Main().show();
    page.SectionList()->setCurrentRow(9);
    Save("scan_selection.png");
    // The section list's one column has its header.
    bool header = false;
    for (const QLabel* label : page.findChildren<QLabel*>())
        header = header || (label->text() == "Section Name" && label->isVisible());
    EXPECT_TRUE(header);

    NotifyTap tap(page);
    bool pictured = false;
    tap.OnItem = [&] {
        if (page.FoundCount() >= 12 && !pictured) {
            pictured = true;
            Save("scan_progress.png");
        }
    };
    common::ScopedNotifyTarget scope(tap);
    page.StartScanClick();
    // The pictures do not need the interactive throttle.
    common::PauseDivisor() = 0;
    ASSERT_TRUE(WaitIdle(page, 120000));
    EXPECT_TRUE(pictured);
    ASSERT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page3);
    // Every section of the scan page has a planted fault on the demo machine.
    for (std::size_t i = 1; i < kGroupItems.size(); ++i)
        EXPECT_TRUE(page.Results()->GroupBar()->item(static_cast<int>(i))->text().contains('['))
            << kGroupItems[i].Caption;
    page.Results()->Rows()->setCurrentRow(1);
    Save("scan_results.png");
    // No caption of the section bar is cut short, counts included.
    QListWidget* bar = page.Results()->GroupBar();
    for (int i = 0; i < bar->count(); ++i)
        EXPECT_LE(bar->fontMetrics().horizontalAdvance(bar->item(i)->text()) + 12,
                  bar->viewport()->width())
            << bar->item(i)->text().toStdString();

    page.Results()->SetAllTicks(true);
    prompts_->Press(PromptButton::Yes);
    page.Results()->FixButton()->click();
    ASSERT_NE(page.FixDialog(), nullptr);
    ASSERT_TRUE(lx::ui::test::Pump(120000, [&] { return page.FixDialog()->InEndState(); }));
    Save("fix_dialog_end.png");
    EXPECT_EQ(page.CurrentView(), TframeScanforRegistryErrors::Page1);
}

} // namespace
} // namespace lx::scan::ui::test
