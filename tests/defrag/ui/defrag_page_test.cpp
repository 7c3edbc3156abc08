/*
 * UI tests for the registry defrag page, driven through the main window with scripted prompts.
 * Start registers the defrag pages, shows the main window and switches to the defrag page.
 * Analysis and defrag run behind a desktop lock-out that hides the taskbar and Start, swallows
 * switching keys and refuses to leave the page. The page's OnWaitTurn hook runs while the page
 * waits on the work, so the tests sample the lock-out there and check afterwards that all of it is
 * given back. Further tests cover the result rows, cancelling, errors, the saving bar's width and
 * screenshots.
 */
#include "Common/SharedAppFolder.h"
#include "Common/StatKeys.h"
#include "defrag/DefragFigures.h"
#include "defrag/ui/DefragPages.h"
#include "defrag/ui/DisableDesktop.h"
#include "defrag/ui/RegistryCompactFrame.h"
#include "defrag/ui/SavingCellDelegate.h"
#include "defrag/ui/SmoothProgressBar.h"
#include "platform/win32/RegistryApi.h"
#include "platform/win32/UserApi.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/ui_fixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTreeWidget>

namespace lx::defrag::ui::test {
namespace {

using common::PromptButton;
using lx::ui::TNVLXActiveFrame;

class DefragPageTest : public lx::ui::test::UiTest {
protected:
    // Drive Z: on the host's root, as Wine prefixes have it, reaches the hive files.
    void Start(const std::string& facts = {}) {
        // Links drive Z: to the host's root, as the engine tests do, so that device paths in the
        // hive list reach the hive files.
        std::filesystem::create_directory_symlink("/", dir_ / "dosdevices" / "z:");
        if (!facts.empty())
            WriteFacts(facts);
        lx::ui::MainServices services;
        RegisterDefragPages(services);
        main_ = &StartMain(std::move(services));
        main_->show();
        // ShowPage returns the base frame, and the cast yields null if the page shown is not the
        // defrag page.
        page_ = dynamic_cast<TframeRegistryCompact*>(TNVLXActiveFrame::ShowPage(kDefragPageIndex));
        ASSERT_NE(page_, nullptr);
        // Lets pending events run so the page has laid itself out before a test acts on it.
        lx::ui::test::Pump(50);
    }

    bool TaskbarShown() { return IsWindowVisible(FindWindowA("Shell_TrayWnd", nullptr)) != 0; }
    // The Start button is found by the class atom given and the title "Start".
    bool StartShown() { return IsWindowVisible(FindWindowA(MAKEINTATOM(0xC017), "Start")) != 0; }
    QString Screenshots() {
        // Screenshots go under the build folder, which is made if it is missing.
        const QString dir = QString(LUMIVEX_BINARY_DIR) + "/screenshots";
        QDir().mkpath(dir);
        return dir;
    }

    lx::ui::TfrmMain* main_ = nullptr;
    TframeRegistryCompact* page_ = nullptr;
};

TEST_F(DefragPageTest, AnalysisLocksTheDesktopThenShowsARowPerHive) {
    Start();
    int turns = 0;
    bool lockedDuringWork = false;
    bool coversScreens = false;
    bool leaveRefused = false;
    bool shellHidden = false;
    int swallowed = 0;
    page_->OnWaitTurn = [&] {
        // Only the first turn samples, so later turns cannot overwrite what was seen.
        if (turns++ > 0)
            return;
        auto* lockOut = TfrmDisableDesktop::Instance();
        lockedDuringWork = lockOut != nullptr && lockOut->isVisible();
        if (lockOut) {
            QRect screens;
            for (QScreen* screen : QGuiApplication::screens())
                screens = screens.united(screen->geometry());
            // The lock-out must span the union of every screen, be frameless and have an opacity
            // of 100/255.
            coversScreens = lockOut->geometry() == screens &&
                            lockOut->windowTitle() == "frmDisableDesktop" &&
                            std::abs(lockOut->windowOpacity() - 100 / 255.0) < 0.01 &&
                            (lockOut->windowFlags() & Qt::FramelessWindowHint);
        }
        leaveRefused = !page_->CanLeave();
        shellHidden = !TaskbarShown() && !StartShown();
        // Navigation and the switching keys do nothing while the lock-out stands.
        main_->OnLinkClicked(0);
        QKeyEvent altTab(QEvent::KeyPress, Qt::Key_Tab, Qt::AltModifier);
        QKeyEvent win(QEvent::KeyPress, Qt::Key_Meta, Qt::MetaModifier);
        QKeyEvent ctrlEsc(QEvent::KeyPress, Qt::Key_Escape, Qt::ControlModifier);
        QKeyEvent plain(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        // Three of the four keys switch windows; the plain A is not swallowed, which is why the
        // count expected is 3.
        for (QKeyEvent* e : {&altTab, &win, &ctrlEsc, &plain})
            QApplication::sendEvent(page_->btnCancel1, e);
        if (lockOut)
            swallowed = lockOut->SwallowedKeys();
    };
    page_->AnalyzeClick();

    EXPECT_GT(turns, 0);
    EXPECT_TRUE(lockedDuringWork);
    EXPECT_TRUE(coversScreens);
    EXPECT_TRUE(leaveRefused);
    EXPECT_TRUE(shellHidden);
    EXPECT_EQ(swallowed, 3);
    EXPECT_EQ(TNVLXActiveFrame::CurrentPageIndex(), kDefragPageIndex);
    // Everything is given back.
    EXPECT_EQ(TfrmDisableDesktop::Instance(), nullptr);
    EXPECT_TRUE(page_->CanLeave());
    EXPECT_TRUE(TaskbarShown() && StartShown());

    EXPECT_EQ(page_->JvPageControl1->currentIndex(), kResultsPage);
    TNVRegistryHive& engine = page_->Compactor()->Engine();
    ASSERT_EQ(page_->RzListView1->topLevelItemCount(), engine.HiveCount());
    ASSERT_EQ(engine.HiveCount(), 2);
    // Each row must match the figures RowOf gives for the engine's own hive info, so the page and
    // the engine agree.
    for (int i = 0; i < engine.HiveCount(); ++i) {
        const TDefragRow row = RowOf(engine.GetHiveInfo(i));
        const QTreeWidgetItem* item = page_->RzListView1->topLevelItem(i);
        EXPECT_EQ(item->text(0).toStdString(), row.hive);
        EXPECT_EQ(item->text(1).toStdString(), row.saving);
        EXPECT_EQ(item->text(2).toStdString(), row.sizeNow);
        EXPECT_EQ(item->text(3).toStdString(), row.sizeAfter);
    }
    const TDefragSummary s = SummaryOf(engine.TotalSizeNow(), engine.TotalSizeAfter());
    EXPECT_EQ(page_->lblBefore->text().toStdString(), s.before);
    EXPECT_EQ(page_->lblAfter->text().toStdString(), s.after);
    EXPECT_EQ(page_->AdvSmoothProgressBar3->Text().toStdString(), s.saved);
    EXPECT_EQ(page_->AdvSmoothProgressBar1->Text(), "Done");
    EXPECT_TRUE(prompts_->MessageTexts().empty());
}

TEST_F(DefragPageTest, CancelDuringAnalysisReturnsToTheStartWithTheBarsHidden) {
    Start();
    // Cancel is clicked at every turn, which stops the analysis before any results are shown.
    page_->OnWaitTurn = [&] { page_->btnCancel1->click(); };
    page_->AnalyzeClick();
    EXPECT_EQ(page_->JvPageControl1->currentIndex(), kStartPage);
    EXPECT_FALSE(page_->AdvSmoothProgressBar1->isVisibleTo(page_));
    EXPECT_FALSE(page_->AdvSmoothProgressBar4->isVisibleTo(page_));
    EXPECT_TRUE(page_->btnAnalyze->isEnabled());
    EXPECT_EQ(TfrmDisableDesktop::Instance(), nullptr);
    EXPECT_TRUE(TaskbarShown());
    EXPECT_EQ(page_->RzListView1->topLevelItemCount(), 0);
}

TEST_F(DefragPageTest, DefragRecordsTheTimeAndEndsTheLockOutWhetherItWorkedOrNot) {
    struct Case {
        std::string facts;
        std::vector<PromptButton> answers;
        std::string firstMessage;
        std::size_t pending;
    };
    // A normal run declined at the restart leaves both replacements pending; a missing
    // SeRestorePrivilege shows the error list with the privilege message and replaces nothing.
    const Case cases[] = {
        {"", {PromptButton::No}, "You must restart system. Do you want to do that now?", 2},
        {"privileges=SeBackupPrivilege,SeShutdownPrivilege\n",
         {PromptButton::Ok},
         "Failed to optimize registry hives:\r\r"
         "The uNVPrivilege \"SeRestorePrivilege\" is not held by the user.",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facts);
        // The first case uses the fixture's own session; later cases drop it and make a new
        // machine in the same folder.
        if (session_) {
            session_.reset();
            std::filesystem::remove_all(dir_);
            std::string error;
            ASSERT_TRUE(platform::Machine::create(dir_, platform::MachineArch::Win64, error));
            prompts_->Clear();
        }
        Start(c.facts);
        page_->AnalyzeClick();
        ASSERT_EQ(page_->JvPageControl1->currentIndex(), kResultsPage);
        for (PromptButton b : c.answers)
            prompts_->Press(b);
        bool locked = false;
        // Once the lock-out has been seen on any turn, this stays true.
        page_->OnWaitTurn = [&] { locked = locked || TfrmDisableDesktop::Instance() != nullptr; };
        page_->btnDefrag->click();
        EXPECT_TRUE(locked);
        EXPECT_EQ(TfrmDisableDesktop::Instance(), nullptr);
        EXPECT_TRUE(TaskbarShown());
        ASSERT_FALSE(prompts_->MessageTexts().empty());
        EXPECT_EQ(prompts_->MessageTexts().front(), c.firstMessage);
        EXPECT_EQ(page_->JvPageControl1->currentIndex(), kStartPage);
        // "Never" is the default returned when no time is stored, so any other text means the run
        // recorded its time, whether or not it worked.
        EXPECT_NE(common::MachineStatFile().StatReadText(common::LUMIVEX_MAIN_SECTION,
                                                         common::LX_LAST_REG_DEFRAG, "Never"),
                  "Never");
        EXPECT_EQ(session_->Machine().registry().pendingReplacements().size(), c.pending);
    }
}

TEST_F(DefragPageTest, AnErrorThatEndsTheAnalysisStillEndsTheLockOut) {
    Start();
    ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\hivelist"),
              ERROR_SUCCESS);
    // The click goes through the real button, so the error surfaces as a message while the
    // lock-out is still taken down.
    page_->btnAnalyze->click();
    EXPECT_EQ(TfrmDisableDesktop::Instance(), nullptr);
    EXPECT_TRUE(TaskbarShown() && StartShown());
    EXPECT_EQ(page_->JvPageControl1->currentIndex(), kStartPage);
    EXPECT_TRUE(page_->btnAnalyze->isEnabled());
    EXPECT_EQ(prompts_->MessageTexts(),
              std::vector<std::string>{"Could not read registry hive list"});
}

TEST_F(DefragPageTest, TheSavingBarIsAsWideAsThePercentInTheCell) {
    struct Case {
        int inner;
        const char* text;
        int width;
    };
    // The bar is the inner width times the percent, rounded and held between zero and the width:
    // 120 at 10% gives 12, 121 at 50% gives 60.5 and so 61, a negative percent gives 0, 250% stops
    // at 120 and a cell with no percent gives 0.
    const Case cases[] = {{120, "1.00 MB (10.00%)", 12}, {120, "0 MB (0%)", 0},
                          {121, "0.50 MB (50.00%)", 61}, {120, "-0.50 MB (-16.67%)", 0},
                          {120, "2 MB (250.00%)", 120},  {120, "4.00 MB", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SavingBarWidth(c.inner, c.text), c.width) << c.text;
}

TEST_F(DefragPageTest, Screens) {
    // A hive another program wrote with comment lines and blank lines between the keys: the
    // gaps show as a saving. (The program's own start writes the user's hive, compactly.)
    {
        // Appends 3000 loosely written keys to userdef.reg, so that analysis shows a visible
        // saving for that hive.
        std::ofstream out(dir_ / "userdef.reg", std::ios::app);
        for (int i = 0; i < 3000; ++i) {
            out << "\n;; written by another program, key " << i << "\n\n";
            out << "[Software\\\\Bulk\\\\Key" << i << "] 1700000000\n#time=1d9b0c0a0b0c0d0\n";
            out << "\"Data\"=\"" << std::string(160, static_cast<char>('a' + i % 26)) << "\"\n";
            // A line of 120 spaces adds bytes that the writer drops.
            out << std::string(120, ' ') << "\n";
        }
    }
    Start();
    QImage analysing;
    QImage lockedDesktop;
    page_->OnWaitTurn = [&] {
        // The pictures are taken only once, on the first turn.
        if (!analysing.isNull())
            return;
        analysing = main_->Picture();
        // What the user sees: the dimmed desktop, the program's window in front of it.
        const QImage window = main_->Picture();
        // The canvas is 160 wider and 120 taller, so drawing the window at (80, 60) leaves an even
        // margin around it.
        lockedDesktop = QImage(window.width() + 160, window.height() + 120,
                               QImage::Format_ARGB32_Premultiplied);
        QPainter p(&lockedDesktop);
        QLinearGradient desktop(0, 0, lockedDesktop.width(), lockedDesktop.height());
        desktop.setColorAt(0, QColor(0x2d, 0x6c, 0xa8));
        desktop.setColorAt(1, QColor(0x8a, 0xc4, 0xe8));
        p.fillRect(lockedDesktop.rect(), desktop);
        // Darkens the painted desktop with the same alpha the lock-out window uses.
        p.setOpacity(kLockOutAlpha / 255.0);
        p.fillRect(lockedDesktop.rect(), Qt::black);
        p.setOpacity(1);
        p.drawImage(80, 60, window);
    };
    const QImage start = main_->Picture();
    page_->AnalyzeClick();
    // Lets the results page paint before the picture is taken.
    lx::ui::test::Pump(100);
    const QImage results = main_->Picture();
    const QString dir = Screenshots();
    EXPECT_TRUE(start.save(dir + "/defrag-start.png"));
    ASSERT_FALSE(analysing.isNull());
    EXPECT_TRUE(analysing.save(dir + "/defrag-analyze.png"));
    EXPECT_TRUE(results.save(dir + "/defrag-results.png"));
    EXPECT_TRUE(lockedDesktop.save(dir + "/defrag-lockout.png"));
}

} // namespace
} // namespace lx::defrag::ui::test
