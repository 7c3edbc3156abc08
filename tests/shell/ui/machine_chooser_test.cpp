// The machine chooser on a home folder made in the test: what it lists, what it refuses, and
// switching the program to the chosen machine, remembered for the next start.

#include "platform/discovery/FakeHome.h"
#include "platform/discovery/MachineChoice.h"
#include "platform/win32/RegistryApi.h"
#include "shell/ui/ChooserHand.h"
#include "shell/ui/MachineChooser.h"
#include "shell/ui/MainWindow.h"
#include "ui_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>

namespace lx::ui::test {
namespace {

namespace fs = std::filesystem;
using platform::test::FakeHome;

// Reads the Prefix value under Software\Lumivex Test in the 64-bit registry view, giving "" when
// the key is absent.
std::string ReadMarker() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Lumivex Test", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return "";
    // The buffer is zeroed and the size leaves one byte spare, so the text stays terminated even
    // when the stored value has no terminator; when the query fails the buffer stays empty.
    char data[512] = {};
    DWORD size = sizeof data - 1;
    RegQueryValueExA(key, "Prefix", nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size);
    RegCloseKey(key);
    return data;
}

// The program with HOME, the configuration and the data folders inside a made-up home.
class MachineChooserTest : public UiTest {
protected:
    // Members are destroyed after this body runs and the base fixture's session after them, so the
    // session is dropped here while the made-up home and its environment still exist.
    ~MachineChooserTest() override { session_.reset(); }

    // A few prefixes, one of them in use by Wine.
    void BuildHome() {
        // Only this prefix is Win32; the others take the default and are listed as win64.
        home_.prefix(home_.home / ".wine", "Default Wine prefix", "wine",
                     platform::MachineArch::Win32);
        const fs::path library = home_.home / ".local/share/Steam";
        // The Steam prefix is named through the app manifest placed in the library folder.
        home_.prefix(Portal(), "Portal 2", "steam");
        platform::test::writeText(library / "steamapps/appmanifest_620.acf",
                                  "\"AppState\" { \"appid\" \"620\" \"name\" \"Portal 2\" }");
        home_.prefix(home_.home / ".local/share/bottles/bottles/office", "Office 2010", "bottles");
        // The Bottles prefix is named by its bottle.yml.
        platform::test::writeText(home_.home / ".local/share/bottles/bottles/office/bottle.yml",
                                  "Name: Office 2010\n");
        home_.prefix(home_.home / "Games/Heroic/Prefixes/Hades", "Hades", "heroic");
        // Adds the faulty prefixes; startWineServer then marks the default prefix as in use by
        // Wine, which the list and the footer report.
        home_.buildFaults();
        home_.startWineServer(home_.home / ".wine");
    }
    fs::path Portal() const {
        return home_.home / ".local/share/Steam/steamapps/compatdata/620/pfx";
    }

    // Options without a machine folder, so the start must use the remembered choice or ask through
    // the chooser.
    StartOptions Unnamed() const {
        StartOptions options = Options();
        options.MachineDir.reset();
        return options;
    }

    FakeHome home_;
    // Declared after home_, because members are initialised in declaration order and this one
    // needs the home path.
    platform::test::HomeEnvironment environment_{home_.home};
};

TEST_F(MachineChooserTest, ListsTheDemoMachineAndEveryPrefixWithItsManager) {
    BuildHome();
    // The chooser is given the discovered prefixes, the demo folder and the machine open now,
    // Portal 2.
    TfrmMachineChooser chooser(
        platform::discoverPrefixes(platform::DiscoveryPlaces::fromEnvironment()),
        home_.home / "demo", Portal());
    std::vector<std::string> rows;
    for (int row = 0; row < chooser.List()->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = chooser.List()->topLevelItem(row);
        // Columns 0, 1, 2 and 4 are joined; column 3 is left out of the comparison.
        rows.push_back(
            (item->text(0) + " | " + item->text(1) + " | " + item->text(2) + " | " + item->text(4))
                .toStdString());
        EXPECT_FALSE(item->icon(0).isNull()) << row;
    }
    // The demo machine comes first; of the faulty prefixes only "Locked" may appear, and only when
    // the test can read it.
    std::vector<std::string> expected = {
        "Demo machine | Lumivex |  | a sample Windows registry with planted faults",
        "Default Wine prefix | Wine | win32 | in use by Wine: opens read-only",
        "Office 2010 | Bottles | win64 | ",
        "Portal 2 | Steam Proton | win64 | open now",
        "Hades | Heroic | win64 | ",
    };
    if (home_.lockedIsReadable())
        expected.push_back("Locked | CrossOver | win64 | ");
    EXPECT_EQ(rows, expected);
    // Row 3 maps back to the Portal 2 folder.
    EXPECT_EQ(chooser.RowFolder(3), Portal());
    // The machine open now is the one selected.
    EXPECT_EQ(chooser.List()->currentItem(), chooser.List()->topLevelItem(3));

    chooser.show();
    // Lets the chooser paint before it is grabbed.
    Pump(100);
    const fs::path out = fs::path(LUMIVEX_BINARY_DIR) / "screenshots";
    fs::create_directories(out);
    EXPECT_TRUE(
        chooser.grab().save(QString::fromStdString((out / "machine_chooser.png").string())));
}

TEST_F(MachineChooserTest, OpenFolderRefusesWhatIsNoPrefixWithTheReason) {
    home_.buildFaults();
    // A valid prefix outside every discovered place, to show a folder opened by hand is accepted.
    home_.prefix(home_.home / "elsewhere/pfx", "pfx", "wine");
    struct Case {
        fs::path dir;
        const char* reason; // null: accepted
    };
    const Case cases[] = {
        {home_.home / ".PlayOnLinux/wineprefix/HalfMade", "it has no drive_c folder"},
        {home_.home / ".cxoffice/Garbage", "its system.reg is not a readable Wine registry file"},
        {home_.home / "Games/Heroic/Prefixes/Loop", "it cannot be opened"},
        {home_.home / "elsewhere/pfx", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir.string());
        // No discovered prefixes and no current machine: only the folder button matters here.
        TfrmMachineChooser chooser({}, home_.home / "demo", std::nullopt);
        // Replaces the folder dialog, so the click opens the case's path without asking.
        chooser.AskFolder = [&] { return std::optional<fs::path>(c.dir); };
        chooser.OpenFolderButton()->click();
        // A refusal keeps the dialog open and unaccepted and shows both the general text and the
        // specific reason.
        if (c.reason) {
            EXPECT_FALSE(chooser.Chosen());
            EXPECT_NE(chooser.result(), QDialog::Accepted);
            EXPECT_TRUE(chooser.Problem()->text().contains("is not a Wine prefix"));
            EXPECT_TRUE(chooser.Problem()->text().contains(c.reason))
                << chooser.Problem()->text().toStdString();
        } else {
            // An accepted folder is the dialog's choice and the dialog ends as Accepted.
            EXPECT_EQ(chooser.Chosen(), c.dir);
            EXPECT_EQ(chooser.result(), QDialog::Accepted);
        }
    }
}

TEST_F(MachineChooserTest, ChoosingFromTheBannerSwitchesTheMachineCleanly) {
    BuildHome();
    UseProbePages();
    TfrmMain& first = StartMain();
    first.show();
    // Before the switch the title names the machine folder of the fixture.
    EXPECT_EQ(first.windowTitle().toStdString(), "Lumivex - " + dir_.filename().string());
    // A change not yet written, and a page shown: the switch writes the one, releases the other.
    HKEY key = nullptr;
    // A key made through the registry calls is a change not yet written; after the switch it must
    // be found in the old machine's user.reg.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Switch Test", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    TNVLXActiveFrame::ShowPage(4);
    // Showing page 4 makes exactly one probe page; the QPointer turns null once that page is
    // destroyed.
    ASSERT_EQ(made_.size(), 1u);
    QPointer<ProbePage> page = made_.back();

    // Once the chooser runs modally, the hand opens the Portal 2 row.
    ChooserHand hand(
        [](TfrmMachineChooser& chooser) { chooser.OpenRow(RowNamed(chooser, "Portal 2")); });
    // Emitting the banner link opens the chooser modally; the hand acts from its timer meanwhile.
    first.LinkMachine()->linkActivated("machine");
    // Allows up to 10 s for the switch; the extra 50 ms lets deferred deletions run.
    ASSERT_TRUE(Pump(10000, [&] { return session_->Machine().dir() == Portal(); }));
    Pump(50);

    EXPECT_FALSE(page);
    std::ifstream userHive(dir_ / "user.reg");
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(userHive), {}).find("Switch Test"),
              std::string::npos);
    TfrmMain& second = session_->Main();
    EXPECT_TRUE(second.isVisible());
    // The page framework's host is the new window, not the old one.
    EXPECT_EQ(TNVLXActiveFrame::Host(), &second);
    EXPECT_EQ(second.windowTitle(), "Lumivex - Portal 2");
    EXPECT_TRUE(second.Footer()->text().contains("Portal 2"));
    EXPECT_FALSE(second.Footer()->text().contains("In use by Wine"));
    // The marker holds the new machine's folder relative to the home folder.
    EXPECT_EQ(ReadMarker(), ".local/share/Steam/steamapps/compatdata/620/pfx");
    EXPECT_EQ(platform::readMachineChoice(), Portal());
    // A clean switch shows no message.
    EXPECT_TRUE(prompts_->MessageTexts().empty());
}

TEST_F(MachineChooserTest, APageThatRefusesToBeLeftKeepsTheMachine) {
    BuildHome();
    UseProbePages();
    TfrmMain& main = StartMain();
    TNVLXActiveFrame::ShowPage(4);
    // The page refuses to be left, so the chooser must never open: the hand never acts and
    // CanLeave is asked once.
    made_.back()->LeaveAllowed = false;
    ChooserHand hand([](TfrmMachineChooser& chooser) { chooser.reject(); });
    main.LinkMachine()->linkActivated("machine");
    Pump(200);
    EXPECT_FALSE(hand.Acted());
    EXPECT_EQ(made_.back()->CanLeaveAsked, 1);
    // The machine and the window are the same ones as before.
    EXPECT_EQ(session_->Machine().dir(), dir_);
    EXPECT_EQ(&session_->Main(), &main);
}

TEST_F(MachineChooserTest, AMachineThatCannotBeOpenedLeavesThePreviousOneOpen) {
    BuildHome();
    StartMain();
    // A missing folder makes the switch fail with one "cannot be opened" message.
    EXPECT_FALSE(session_->SwitchMachine(home_.home / "gone"));
    ASSERT_EQ(prompts_->MessageTexts().size(), 1u);
    EXPECT_NE(prompts_->MessageTexts()[0].find("cannot be opened"), std::string::npos);
    EXPECT_EQ(session_->Machine().dir(), dir_);
    EXPECT_EQ(TNVLXActiveFrame::Host(), &session_->Main());
    // A failed switch remembers no choice.
    EXPECT_FALSE(platform::readMachineChoice());
}

TEST_F(MachineChooserTest, TheChoiceIsMadeAtFirstStartAndUsedAtTheNext) {
    BuildHome();
    int exitCode = -1;
    // First start: prefixes are found, so the chooser comes before the window.
    {
        // The inner scope deletes this hand's timer before the next start installs its own.
        ChooserHand hand(
            [](TfrmMachineChooser& chooser) { chooser.OpenRow(RowNamed(chooser, "Hades")); });
        // Without a machine folder and with prefixes found, the start shows the chooser before the
        // window; the hand opens Hades.
        session_ = LumivexSession::Start(Unnamed(), exitCode);
        EXPECT_TRUE(hand.Acted());
    }
    ASSERT_TRUE(session_);
    EXPECT_EQ(session_->Machine().dir(), home_.home / "Games/Heroic/Prefixes/Hades");
    EXPECT_EQ(session_->MachineName(), "Hades");
    session_.reset();

    // Next start: no chooser, the same machine.
    ChooserHand hand([](TfrmMachineChooser& chooser) { chooser.reject(); });
    // If a chooser appeared, this hand would reject it; Acted() staying false proves no chooser
    // came.
    session_ = LumivexSession::Start(Unnamed(), exitCode);
    ASSERT_TRUE(session_);
    Pump(50);
    EXPECT_FALSE(hand.Acted());
    EXPECT_EQ(session_->Machine().dir(), home_.home / "Games/Heroic/Prefixes/Hades");
    // The remembered choice is also written as a path relative to home.
    EXPECT_EQ(ReadMarker(), "Games/Heroic/Prefixes/Hades");

    // "--machine" overrides the remembered choice, by name too, and is not remembered.
    session_.reset();
    StartOptions named = Options();
    // A lower-case name still finds "Portal 2".
    named.MachineDir = "portal 2";
    session_ = LumivexSession::Start(named, exitCode);
    ASSERT_TRUE(session_);
    EXPECT_EQ(session_->Machine().dir(), Portal());
    // A machine given by option leaves the remembered choice at Hades.
    EXPECT_EQ(platform::readMachineChoice(), home_.home / "Games/Heroic/Prefixes/Hades");
}

TEST_F(MachineChooserTest, APrefixInUseByWineSaysSoInTheFooter) {
    BuildHome();
    int exitCode = -1;
    StartOptions options = Options();
    // The machine is named by its list name rather than a folder.
    options.MachineDir = "Default Wine prefix";
    session_ = LumivexSession::Start(options, exitCode);
    ASSERT_TRUE(session_) << exitCode;
    TfrmMain& main = session_->Main();
    EXPECT_EQ(main.windowTitle(), "Lumivex - Default Wine prefix");
    EXPECT_TRUE(main.Footer()->text().contains("In use by Wine: read-only"));
    // A prefix in use by Wine opens read-only, and the footer and the machine say so.
    EXPECT_TRUE(session_->Machine().readOnly());
    const fs::path out = fs::path(LUMIVEX_BINARY_DIR) / "screenshots";
    fs::create_directories(out);
    EXPECT_TRUE(
        session_->SaveScreenshot(QString::fromStdString((out / "main_on_prefix.png").string()), 0));
}

} // namespace
} // namespace lx::ui::test
