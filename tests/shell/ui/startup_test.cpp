// Start-up of the desktop program on a machine made in the test: the refusals, the tray start
// and what closing leaves behind.

#include "Common/PromptService.h"
#include "Common/SharedAppFolder.h"
#include "Common/StatKeys.h"
#include "shell/ui/MainScheduler.h"
#include "shell/ui/MainWindow.h"
#include "ui_fixture.h"

#include <QSystemTrayIcon>

namespace lx::ui::test {
namespace {

using common::PromptIcon;

TEST_F(UiTest, NonAdministratorIsRefusedWithTheInformationBox) {
    WriteFacts("administrator=0\n");
    int exitCode = -1;
    auto session = LumivexSession::Start(Options(), exitCode);
    EXPECT_FALSE(session);
    EXPECT_EQ(exitCode, 1);
    const auto transcript = prompts_->Transcript();
    ASSERT_EQ(transcript.size(), 1u);
    EXPECT_EQ(transcript[0].Message.Text,
              "You must have administrative privileges in order to run Lumivex");
    EXPECT_EQ(transcript[0].Message.Caption, "Nordavin Lumivex");
    EXPECT_EQ(transcript[0].Message.Icon, PromptIcon::Information);
    EXPECT_FALSE(TNVLXActiveFrame::Host());
}

TEST_F(UiTest, SecondInstanceIsRefusedAndTheFirstKeepsRunning) {
    TfrmMain& first = StartMain();
    first.show();
    int exitCode = -1;
    auto second = LumivexSession::Start(Options(), exitCode);
    EXPECT_FALSE(second);
    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(prompts_->MessageTexts(),
              std::vector<std::string>{"There is another instance of Lumivex running"});
    EXPECT_EQ(prompts_->Transcript()[0].Message.Icon, PromptIcon::Error);
    EXPECT_EQ(prompts_->Transcript()[0].Message.Caption, "Nordavin Lumivex");
    EXPECT_TRUE(first.isVisible());
    EXPECT_EQ(TNVLXActiveFrame::Host(), &first);
}

TEST_F(UiTest, InstanceLockIsFreedWhenTheProgramEnds) {
    StartMain();
    session_.reset();
    StartMain();
    EXPECT_TRUE(prompts_->MessageTexts().empty());
}

// Whether start-up goes to the tray, by the two tray settings.
TEST_F(UiTest, TrayStartFollowsBothTraySettings) {
    struct Case {
        bool trayIcon;
        bool noNotifications;
        bool inTray;
    };
    for (const Case c :
         {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.trayIcon << c.noNotifications);
        WithSettings([&](shell::TNVLXSettings& s) {
            s.WriteSystemTrayIcon(c.trayIcon);
            s.WriteDisableSysTrayNotifications(c.noNotifications);
        });
        const auto before = notifier_->Balloons().size();
        TfrmMain& main = StartMain();
        EXPECT_EQ(main.StartsInTray(), c.inTray);
        const auto balloons = notifier_->Balloons();
        ASSERT_EQ(balloons.size(), before + (c.inTray ? 1 : 0));
        if (c.inTray) {
            EXPECT_EQ(balloons.back().Title, "Lumivex");
            EXPECT_EQ(balloons.back().Text,
                      "Lumivex is now running minimized in the Windows system tray");
            EXPECT_EQ(balloons.back().TimeoutMs, 5000);
        }
        session_.reset();
    }
}

TEST_F(UiTest, ClosingClearsTheWindowsStartupRunFlag) {
    WithSettings([](shell::TNVLXSettings& s) { s.WriteWindowsStartupRun(true); });
    StartMain();
    session_.reset();
    bool flag = true;
    WithSettings([&](shell::TNVLXSettings& s) { flag = s.WindowsStartupRun(); });
    EXPECT_FALSE(flag);
}

TEST_F(UiTest, MainWindowStartsServicesAndStopsThemAtTheEnd) {
    int started = 0, stopped = 0;
    WithSettings([](shell::TNVLXSettings& s) {
        s.WriteEnable(true);
        s.WriteScheduleType(0);
        s.WriteMinutes("15");
    });
    MainServices services;
    services.StartMonitor = [&] { ++started; };
    services.StopMonitor = [&] { ++stopped; };
    TfrmMain& main = StartMain(services);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(stopped, 0);
    // The scheduler is armed at creation: every 15 minutes, and the next run is stored.
    ASSERT_NE(main.Scheduler(), nullptr);
    EXPECT_TRUE(main.Scheduler()->Timer().Running());
    EXPECT_EQ(main.Scheduler()->Timer().Interval(), std::chrono::minutes(15));
    EXPECT_NE(common::MachineStatFile().StatReadText(common::LUMIVEX_MAIN_SECTION,
                                                     common::NEXT_SCAN_TIME, "Never"),
              "Never");
    session_.reset();
    EXPECT_EQ(stopped, 1);
}

TEST(StartOptionsTest, ParsesMachineScreenshotAndPage) {
    std::string error;
    auto options = ParseStartOptions(
        {"lumivex", "--machine", "/tmp/m", "--screenshot", "a.png", "--page", "13"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->MachineDir, std::filesystem::path("/tmp/m"));
    EXPECT_EQ(options->Screenshot, QString("a.png"));
    EXPECT_EQ(options->Page, 13);
    for (const QStringList& bad :
         {QStringList{"lumivex", "--page", "x"}, QStringList{"lumivex", "--page", "300"},
          QStringList{"lumivex", "--bogus"}, QStringList{"lumivex", "--machine"}})
        EXPECT_FALSE(ParseStartOptions(bad, error)) << bad.join(' ').toStdString();
}

} // namespace
} // namespace lx::ui::test
