// The page framework in the main window: ShowPage and its rules, page release, the factory's
// failure, detaching, notification forwarding, navigation and the tray click.

#include "Common/ScanNotify.h"
#include "shell/ui/AboutFrame.h"
#include "shell/ui/HomePage.h"
#include "shell/ui/HostForm.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/NavBar.h"
#include "shell/ui/ParentForm.h"
#include "ui_fixture.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <thread>

namespace lx::ui::test {
namespace {

// The exact text shown when a page cannot be made.
constexpr const char* kLoadError = "LXE294:: Error loading screen";

TEST_F(UiTest, ShowPageCreatesReleasesAndKeepsTheCurrentPage) {
    UseProbePages();
    TfrmMain& main = StartMain();
    // A page is made on demand, parented to the module area and given its size.
    auto* first = TNVLXActiveFrame::ShowPage(4);
    ASSERT_TRUE(first);
    EXPECT_EQ(TNVLXActiveFrame::CurrentPageIndex(), 4);
    EXPECT_EQ(TNVLXActiveFrame::GetActiveFrame(), first);
    EXPECT_EQ(first->parentWidget(), main.ModulePage());
    EXPECT_EQ(first->size(), main.ModulePage()->size());

    // The current index again: same page, CanLeave not even asked.
    made_[0]->LeaveAllowed = false;
    // Showing the index already shown returns the same page before CanLeave is asked, so the
    // refusal set above has no effect.
    EXPECT_EQ(TNVLXActiveFrame::ShowPage(4), first);
    EXPECT_EQ(made_[0]->CanLeaveAsked, 0);
    EXPECT_EQ(made_.size(), 1u);

    // A page that refuses to be left stays, and nothing is said.
    EXPECT_EQ(TNVLXActiveFrame::ShowPage(9), first);
    // Moving to page 9 asks CanLeave once; the refusal keeps page 4 current and visible.
    EXPECT_EQ(made_[0]->CanLeaveAsked, 1);
    EXPECT_EQ(TNVLXActiveFrame::CurrentPageIndex(), 4);
    EXPECT_TRUE(first->isVisibleTo(&main));
    EXPECT_TRUE(prompts_->MessageTexts().empty());

    // Allowed: hidden at once, destroyed only when the loop runs, after the new one is there.
    made_[0]->LeaveAllowed = true;
    // Allowed now: page 4 is hidden at once but still exists until the event loop deletes it.
    auto* second = TNVLXActiveFrame::ShowPage(9);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    ASSERT_TRUE(made_[0]);
    EXPECT_FALSE(made_[0]->isVisibleTo(&main));
    // Waits up to 500 ms for the deferred deletion; the new page must survive it.
    EXPECT_TRUE(Pump(500, [&] { return made_[0].isNull(); }));
    EXPECT_TRUE(made_[1]);

    // Home keeps no page.
    EXPECT_EQ(TNVLXActiveFrame::ShowPage(0), nullptr);
    // Index 0 is Home, which has no page object, and the previous page is released.
    EXPECT_EQ(TNVLXActiveFrame::CurrentPageIndex(), 0);
    EXPECT_TRUE(Pump(500, [&] { return made_[1].isNull(); }));
}

TEST_F(UiTest, PageThatDoesNotExistShowsTheLoadErrorEveryTime) {
    TfrmMain& main = StartMain();
    // Index 6 has no page; each of the two attempts reports again, so a failure is not remembered.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(TNVLXActiveFrame::ShowPage(6), nullptr);
        EXPECT_EQ(TNVLXActiveFrame::CurrentPageIndex(), 0);
        EXPECT_TRUE(main.Home().isVisibleTo(&main));
    }
    // One information message with an OK button per attempt.
    EXPECT_EQ(prompts_->MessageTexts(), (std::vector<std::string>{kLoadError, kLoadError}));
    EXPECT_EQ(prompts_->Transcript()[0].Message.Icon, common::PromptIcon::Information);
    EXPECT_EQ(prompts_->Transcript()[0].Message.Buttons, common::PromptButtons::Ok);
}

TEST_F(UiTest, FailedPageFromAModulePageLeavesHomeShown) {
    UseProbePages();
    TfrmMain& main = StartMain();
    // Page 2 is shown first, so the failure has a module page to release.
    ASSERT_TRUE(TNVLXActiveFrame::ShowPage(2));
    EXPECT_EQ(TNVLXActiveFrame::ShowPage(6), nullptr);
    // After the failure no page is active and Home is shown.
    EXPECT_EQ(TNVLXActiveFrame::CurrentPageIndex(), 0);
    EXPECT_EQ(TNVLXActiveFrame::GetActiveFrame(), nullptr);
    EXPECT_TRUE(main.Home().isVisibleTo(&main));
    // The page left behind is still deleted.
    EXPECT_TRUE(Pump(500, [&] { return made_[0].isNull(); }));
    EXPECT_EQ(prompts_->MessageTexts(), std::vector<std::string>{kLoadError});
}

TEST_F(UiTest, NotificationsReachOnlyThePageShown) {
    UseProbePages();
    StartMain();
    // Showing page 3 releases page 2, so only page 3 should receive notifications.
    TNVLXActiveFrame::ShowPage(2);
    TNVLXActiveFrame::ShowPage(3);
    ASSERT_EQ(made_.size(), 2u);
    QPointer<ProbePage> shown = made_[1];
    // A scanner thread waits until the page has taken the count on the user-interface thread.
    bool done = false;
    // Notifications come from another thread; the page must receive the count on the
    // user-interface thread.
    std::thread scanner([&] {
        common::NotifyScannedCount(42);
        common::NotifyScanFinished();
        done = true;
    });
    // Waits up to 2000 ms for the thread's finish and for the page's Finished count to reach one.
    EXPECT_TRUE(Pump(2000, [&] { return done && shown->Finished == 1; }));
    scanner.join();
    EXPECT_EQ(shown->LastCount, 42);
    EXPECT_TRUE(shown->CountOnUiThread);
    // Page 2 is either deleted already or still at its initial count of -1.
    EXPECT_TRUE(made_[0].isNull() || made_[0]->LastCount == -1);

    // Home: nobody is told anything.
    TNVLXActiveFrame::ShowPage(0);
    // On Home the count goes to no page; the wait is for page 3's deletion.
    common::NotifyScannedCount(7);
    EXPECT_TRUE(Pump(500, [&] { return shown.isNull(); }));
}

TEST_F(UiTest, DetachedPageComesBackToTheMainWindow) {
    TfrmMain& main = StartMain();
    main.show();
    TNVLXActiveFrame::DetachPage(); // Home: nothing happens (would block otherwise)
    EXPECT_TRUE(main.isVisible());

    // About is page 13, a real page.
    TframeParentFrame* about = TNVLXActiveFrame::ShowPage(13);
    ASSERT_TRUE(about);
    bool hostedWhileOpen = false, mainHidden = false;
    QString caption;
    // DetachPage returns only after the host form closes, so checks made while detached run from a
    // timer set before the call, which then closes the host.
    QTimer::singleShot(50, &main, [&] {
        hostedWhileOpen = about->parentWidget() == &main.HostForm();
        mainHidden = !main.isVisible();
        caption = main.HostForm().windowTitle();
        main.HostForm().close();
    });
    TNVLXActiveFrame::DetachPage();
    EXPECT_TRUE(hostedWhileOpen);
    EXPECT_TRUE(mainHidden);
    // The host form takes the page's caption.
    EXPECT_EQ(caption, "About Us");
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(main.HostForm().isVisible());
    // After the host closes, the page returns to the module area and stays current at index 13.
    EXPECT_EQ(TNVLXActiveFrame::GetActiveFrame(), about);
    EXPECT_EQ(about->parentWidget(), main.ModulePage());
    EXPECT_EQ(TNVLXActiveFrame::CurrentPageIndex(), 13);

    // Reattaching with go-home from the host window lands on Home.
    QTimer::singleShot(50, &main, [] { TNVLXActiveFrame::ReattachPage(true); });
    // Reattaching with go-home from inside the detached host ends on Home, index 0.
    TNVLXActiveFrame::DetachPage();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(TNVLXActiveFrame::CurrentPageIndex(), 0);
}

TEST_F(UiTest, ClosingIsRefusedWhileThePageRefusesToBeLeft) {
    UseProbePages();
    TfrmMain& main = StartMain();
    main.show();
    TNVLXActiveFrame::ShowPage(2);
    made_[0]->LeaveAllowed = false;
    // The close button asks the page, which refuses, so the window stays visible.
    main.CloseButton()->click();
    EXPECT_TRUE(main.isVisible());
    made_[0]->LeaveAllowed = true;
    main.CloseButton()->click();
    EXPECT_FALSE(main.isVisible());
}

// Every navigation element leads to the page index of the navigation table.
TEST_F(UiTest, NavigationItemsAndLinksLeadToTheirPages) {
    UseProbePages();
    TfrmMain& main = StartMain();
    // Each caption and the page index it must show.
    const std::vector<std::pair<const char*, int>> items = {
        {"Scan Registry for Errors", 2}, {"Registry Defrag", 12}, {"Scheduled Scan Results", 7},
        {"Registry Monitor", 5},         {"Registry Locator", 1}, {"BHO Manager", 3},
        {"Startup Manager", 4},          {"Uninstaller", 10},     {"Registry Backups", 8},
        {"System Restore", 11},          {"Preferences", 9},      {"About", 13}};
    for (const auto& [caption, index] : items) {
        SCOPED_TRACE(caption);
        QPushButton* item = main.Nav().Item(caption);
        ASSERT_TRUE(item);
        item->click();
        EXPECT_EQ(TNVLXActiveFrame::CurrentPageIndex(), index);
    }
    const std::vector<std::pair<QLabel*, int>> links = {
        {main.LinkOptions(), 9}, {main.LinkAbout(), 13}, {main.LinkHome(), 0}};
    for (const auto& [link, index] : links) {
        // The signal carries the text between the label's first two double quotes, its link
        // target.
        emit link->linkActivated(link->text().section('"', 1, 1));
        EXPECT_EQ(TNVLXActiveFrame::CurrentPageIndex(), index);
    }
    // The About button on Home also leads to page 13.
    main.Home().btnAbout->click();
    EXPECT_EQ(TNVLXActiveFrame::CurrentPageIndex(), 13);
    // Off Home the Home link is drawn in one colour, on Home in another.
    EXPECT_TRUE(main.LinkHome()->text().contains(QColor(238, 148, 1).name()));
    TNVLXActiveFrame::ShowPage(0);
    EXPECT_TRUE(main.LinkHome()->text().contains(QColor(11, 111, 18).name()));
    EXPECT_TRUE(prompts_->MessageTexts().empty());
}

TEST_F(UiTest, NavigationGroupsOpenOneAtATimeAndHomeClosesThem) {
    TfrmMain& main = StartMain();
    NavBar& nav = main.Nav();
    // Five groups; opening one closes any other, clicking an open header closes it, and a link to
    // Home closes them all.
    ASSERT_EQ(nav.GroupCount(), 5);
    const auto openGroups = [&] {
        std::vector<int> open;
        for (int g = 0; g < nav.GroupCount(); ++g)
            if (nav.IsOpen(g))
                open.push_back(g);
        return open;
    };
    EXPECT_TRUE(openGroups().empty());
    nav.Header(1)->click();
    EXPECT_EQ(openGroups(), std::vector<int>{1});
    nav.Header(3)->click();
    EXPECT_EQ(openGroups(), std::vector<int>{3});
    nav.Header(3)->click();
    EXPECT_TRUE(openGroups().empty());
    nav.Header(0)->click();
    // Link 0 is Home, which closes the group opened just before.
    main.OnLinkClicked(0);
    EXPECT_TRUE(openGroups().empty());
}

TEST_F(UiTest, LockOutWindowSwallowsNavigation) {
    bool locked = true;
    MainServices services;
    // While the lockout reports itself shown, item clicks and link clicks leave Home in place.
    services.DefragLockoutShown = [&] { return locked; };
    TfrmMain& main = StartMain(services);
    main.Nav().Item("About")->click();
    main.OnLinkClicked(13);
    EXPECT_EQ(TNVLXActiveFrame::CurrentPageIndex(), 0);
    locked = false;
    main.OnLinkClicked(13);
    EXPECT_EQ(TNVLXActiveFrame::CurrentPageIndex(), 13);
}

// A tray click while a scheduled scan runs on the scan page.
TEST_F(UiTest, TrayClickDuringAScheduledScan) {
    struct Case {
        bool scanRunning;
        bool noNotifications;
        bool balloon;
        bool toggles;
    };
    // Scan running with notifications: balloon, window stays. Scan running without notifications:
    // no balloon, window toggles. No scan: window toggles.
    for (const Case c : {Case{true, false, true, false}, Case{true, true, false, true},
                         Case{false, false, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.scanRunning << c.noNotifications);
        WithSettings([&](shell::TNVLXSettings& s) {
            s.WriteDisableSysTrayNotifications(c.noNotifications);
        });
        UseProbePages(true);
        MainServices services;
        services.ScheduledScanRunning = [&] { return c.scanRunning; };
        TfrmMain& main = StartMain(services);
        main.show();
        TNVLXActiveFrame::ShowPage(2);
        // Balloons are counted from this point, so only this click's balloon is measured.
        const auto before = notifier_->Balloons().size();
        main.OnTrayClick();
        const auto balloons = notifier_->Balloons();
        EXPECT_EQ(balloons.size(), before + (c.balloon ? 1 : 0));
        if (c.balloon) {
            EXPECT_EQ(balloons.back().Text,
                      "Lumivex is currently performing scheduled registry scan");
            // The balloon uses the error icon.
            EXPECT_EQ(balloons.back().Icon, common::BalloonIcon::Error);
        }
        EXPECT_EQ(main.isVisible(), !c.toggles);
        if (c.toggles) {
            // A second click shows the hidden window again.
            main.OnTrayClick();
            EXPECT_TRUE(main.isVisible());
        }
        session_.reset();
    }
}

TEST_F(UiTest, MinimiseHidesToTheTrayWithTheBalloonUnlessDisabled) {
    for (bool disabled : {false, true}) {
        WithSettings(
            [&](shell::TNVLXSettings& s) { s.WriteDisableSysTrayNotifications(disabled); });
        TfrmMain& main = StartMain();
        main.show();
        const auto before = notifier_->Balloons().size();
        // Minimising hides the window to the tray, with a balloon only while notifications are
        // enabled.
        main.MinimiseButton()->click();
        EXPECT_FALSE(main.isVisible());
        EXPECT_EQ(notifier_->Balloons().size(), before + (disabled ? 0 : 1));
        session_.reset();
    }
}

// A page whose destruction fails still goes, after the LXE85 notice.
TEST_F(UiTest, FailedPageReleaseIsReportedAndThePageStillGoes) {
    class FailingPage final : public TframeParentFrame {
    public:
        FailingPage() : TframeParentFrame("frameFailing", "Failing Page") {}

    protected:
        // A release step that throws, used to test the failure path.
        void BeforeRelease() override { throw std::runtime_error("busy"); }
    };
    // Makes sure the application exists before any widget is made.
    App();
    auto* page = new FailingPage;
    bool released = false;
    page->OnReleased = [&] { released = true; };
    QPointer<FailingPage> alive(page);
    // The throw is reported with the page caption in the LXE85 text; OnReleased still runs and the
    // page is deleted before the call returns, with no event loop needed.
    page->ReleasePage();
    EXPECT_TRUE(released);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(prompts_->MessageTexts(),
              std::vector<std::string>{"LXE85: Error destroying screen Failing Page"});
}

// Enter moves on to the next field, as Tab does, even from a line edit.
TEST_F(UiTest, EnterInADialogMovesToTheNextField) {
    App();
    auto* form = new TfrmParentForm;
    auto* first = new QLineEdit(form->pnlBorder);
    auto* second = new QLineEdit(form->pnlBorder);
    // The layout lives in the form's border panel, so the two edits are ordered there for focus
    // moves.
    auto* layout = new QVBoxLayout(form->pnlBorder);
    layout->addWidget(first);
    layout->addWidget(second);
    QPointer<TfrmParentForm> alive(form);
    form->show();
    first->setFocus();
    Pump(50);
    ASSERT_EQ(form->focusWidget(), first);
    // Return is sent straight to the first edit; focus moves to the second and the first edit's
    // text stays empty.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(first, &enter);
    EXPECT_EQ(form->focusWidget(), second);
    EXPECT_TRUE(first->text().isEmpty());
    // Closing frees the dialog.
    form->close();
    // Waits up to 50 ms for the closed form to be deleted.
    Pump(50, [&] { return alive.isNull(); });
    EXPECT_TRUE(alive.isNull());
}

} // namespace
} // namespace lx::ui::test
