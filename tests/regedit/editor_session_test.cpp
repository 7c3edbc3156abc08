// The editor on a made-up home: opened by a prefix's name, and switched to another machine
// from File > Open Machine... with the same chooser as the main program.

#include "platform/discovery/FakeHome.h"
#include "platform/discovery/MachineChoice.h"
#include "platform/machine/Machine.h"
#include "regedit/EditorSession.h"
#include "regedit/RegeditWindow.h"
#include "regedit_fixture.h"
#include "shell/ui/ChooserHand.h"

#include <QAction>
#include <QElapsedTimer>
#include <QThread>

namespace lx::regedit::test {
namespace {

namespace fs = std::filesystem;
using platform::test::FakeHome;
using platform::test::HomeEnvironment;
using ui::test::ChooserHand;
using ui::test::RowNamed;

// Runs the event loop in 5 ms slices with 2 ms sleeps until done() holds or ms milliseconds pass.
// It checks done() once more at the end, so a change made in the last slice is still seen.
bool pumpUntil(int ms, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done())
            return true;
        QThread::msleep(2);
    }
    return done();
}

class EditorSessionTest : public ::testing::Test {
protected:
    // Two prefixes are registered in the fake home. The second is found by start("hades") although
    // its display name is spelled Hades.
    EditorSessionTest() {
        home_.prefix(home_.home / ".wine", "Default Wine prefix", "wine");
        home_.prefix(home_.home / "Games/Heroic/Prefixes/Hades", "Hades", "heroic");
    }
    // Fails the test, with the error that start filled in, when no session comes back. Callers
    // still check the pointer before using it.
    std::unique_ptr<EditorSession> start(std::optional<fs::path> machine) {
        EditorOptions options;
        options.machineDir = std::move(machine);
        std::string error;
        auto session = EditorSession::start(options, error, prompts_);
        EXPECT_TRUE(session) << error;
        return session;
    }

    FakeHome home_;
    // Declared after home_ because members are initialised in declaration order, and this one
    // takes home_.home.
    HomeEnvironment environment_{home_.home};
    std::shared_ptr<ScriptedPrompts> prompts_ = std::make_shared<ScriptedPrompts>();
};

TEST_F(EditorSessionTest, OpensAPrefixByNameAndSwitchesFromTheFileMenu) {
    auto session = start(fs::path("hades"));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->machine().dir(), home_.home / "Games/Heroic/Prefixes/Hades");
    EXPECT_EQ(session->window().windowTitle(), "Registry Editor - Hades");
    session->window().show();

    // The callback receives the chooser that the File menu action brings up and opens the row
    // named Default Wine prefix. Acted() later confirms that it ran.
    ChooserHand hand([](ui::TfrmMachineChooser& chooser) {
        chooser.OpenRow(RowNamed(chooser, "Default Wine prefix"));
    });
    session->window().action("actOpenMachine")->trigger();
    ASSERT_TRUE(pumpUntil(10000, [&] { return session->machine().dir() == home_.home / ".wine"; }));
    EXPECT_TRUE(hand.Acted());
    EXPECT_EQ(session->window().windowTitle(), "Registry Editor - Default Wine prefix");
    EXPECT_TRUE(session->window().isVisible());
    EXPECT_EQ(platform::readMachineChoice(), home_.home / ".wine");
    EXPECT_TRUE(prompts_->shown.empty());
}

TEST_F(EditorSessionTest, AMachineThatCannotBeOpenedBringsThePreviousOneBack) {
    auto session = start(home_.home / ".wine");
    ASSERT_TRUE(session);
    // The failed switch leaves the .wine machine open, shows a single prompt and stores no machine
    // choice.
    EXPECT_FALSE(session->switchTo(home_.home / "gone"));
    ASSERT_EQ(prompts_->shown.size(), 1u);
    EXPECT_TRUE(prompts_->shown[0].text.startsWith("Cannot open the machine."));
    EXPECT_EQ(session->machine().dir(), home_.home / ".wine");
    EXPECT_FALSE(platform::readMachineChoice());
}

TEST_F(EditorSessionTest, AnUnknownNameIsRefused) {
    EditorOptions options;
    options.machineDir = fs::path("No Such Prefix");
    std::string error;
    // A relative name that matches no prefix and no folder is refused before any session exists,
    // and the error quotes the name as given.
    EXPECT_FALSE(EditorSession::start(options, error, prompts_));
    EXPECT_NE(error.find("\"No Such Prefix\" is neither a folder nor the name"), std::string::npos)
        << error;
}

} // namespace
} // namespace lx::regedit::test
