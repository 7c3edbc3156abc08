// The uninstaller page: the list and its icons on the demo machine (with the pictures of both
// views), the buttons, and a command run from the page that waits without freezing the window.

#include "manager/UninstallRun.h"
#include "manager/ui/UninstallFrame.h"
#include "manager/ui/UninstallPages.h"
#include "platform/demo/DemoMachine.h"
#include "platform/win32/RegistryApi.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/ui_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>

namespace lx::manager::ui {
namespace {

using common::PromptButton;
using lx::ui::test::Pump;

// Tests fill dir_ first, with the demo machine or with keys from WriteProgram, and only then call
// ShowPage, since the page reads the machine when it is shown.
class UninstallPageTest : public lx::ui::test::UiTest {
protected:
    ~UninstallPageTest() override { page_.reset(); }

    // Registers the uninstall pages, starts the main window, sizes it to 1180 by 760 and shows it,
    // then pumps for up to 20000 ms until the startup timer has stopped and the info work is done,
    // so rows, sizes and icons are final before a test reads them.
    TframeUninstall& ShowPage() {
        RegisterUninstallPages();
        lx::ui::TfrmMain& main = StartMain();
        auto* page =
            dynamic_cast<TframeUninstall*>(lx::ui::TNVLXActiveFrame::ShowPage(kUninstallPageIndex));
        EXPECT_NE(page, nullptr);
        main.resize(1180, 760);
        main.show();
        EXPECT_TRUE(
            Pump(20000, [&] { return !page->tmStartup->isActive() && !page->InfoRunning(); }));
        return *page;
    }
    // Index of the first row whose Name equals name exactly, or -1 when no row has it.
    static int RowNamed(const TframeUninstall& page, const std::string& name) {
        for (std::size_t i = 0; i < page.Rows().size(); ++i)
            if (page.Rows()[i].Name == name)
                return static_cast<int>(i);
        return -1;
    }
    // Pumps for 150 ms, then saves the main window's Picture() into the screenshots folder under
    // the build tree, making the folder first.
    void Save(const char* name) {
        Pump(150);
        const QString folder = QString(LUMIVEX_BINARY_DIR) + "/screenshots";
        QDir().mkpath(folder);
        EXPECT_TRUE(session_->Main().Picture().save(folder + "/" + name));
    }
    // The Reg* calls act on the machine opened from dir_: it creates
    // HKEY_LOCAL_MACHINE\kUninstallKey\key, writes DisplayName, UninstallString and ModifyPath as
    // REG_SZ, and flush keeps the change so the page shown afterwards finds it.
    void WriteProgram(const std::string& key, const std::string& name, const std::string& command,
                      const std::string& modify = {}) {
        std::string error;
        auto machine = platform::Machine::open(dir_, platform::MachineOptions{}, error);
        ASSERT_TRUE(machine) << error;
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                                  (std::string(kUninstallKey) + "\\" + key).c_str(), 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        // An empty value is skipped, so Beta below gets no ModifyPath; the size passed counts the
        // terminating null, so "Beta" is written as 5 bytes.
        for (const auto& [n, v] :
             {std::pair{"DisplayName", name}, std::pair{"UninstallString", command},
              std::pair{"ModifyPath", modify}})
            if (!v.empty())
                RegSetValueExA(h, n, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                               static_cast<DWORD>(v.size() + 1));
        RegCloseKey(h);
        ASSERT_TRUE(machine->flush());
    }

    std::unique_ptr<TframeUninstall> page_;
};

TEST_F(UninstallPageTest, TheDemoMachinesProgramsWithSizesAndIconsInBothViews) {
    std::filesystem::remove_all(dir_);
    const auto made = platform::demo::createDemoMachine(dir_, platform::demo::DemoOptions{});
    ASSERT_TRUE(made.ok) << made.error;
    TframeUninstall& page = ShowPage();

    const int rows = static_cast<int>(page.Rows().size());
    // At least 30 rows are expected, and the total label counts every listed row, e.g. "Total
    // installed: 31" for 31 rows.
    ASSERT_GE(rows, 30);
    EXPECT_EQ(page.lblTotal->text(), QString("Total installed: %1").arg(rows));
    // Sorted by name, ignoring case.
    for (int i = 1; i < rows; ++i)
        EXPECT_LE(page.CellText(i - 1, 0).toLower().compare(page.CellText(i, 0).toLower()), 0);
    // Icons: an .ico (one whose index is past its icons too), a program's icon group, the
    // installer's cached icon; the default icon for a file that is no picture.
    for (const char* name : {"Aurora Photo Studio", "Sparrow Sync", "Brightline Office Suite",
                             "Tern Font Pack", "Juniper Maps", "Heron Draw"})
        EXPECT_GE(page.RowImage(RowNamed(page, name)), 2) << name;
    EXPECT_EQ(page.RowImage(RowNamed(page, "Ibis Notes")), 1);
    EXPECT_EQ(page.RowImage(RowNamed(page, "Packaged Calculator")), 1);
    // Sizes: from the registry and measured.
    EXPECT_EQ(page.CellText(RowNamed(page, "Nimbus Game Studio"), 1), "4 GB");
    EXPECT_EQ(page.CellText(RowNamed(page, "Kestrel Backup"), 1), "695 KB");
    // Neither entry is listed in the default view; the update appears only once chShowUpdates is
    // ticked.
    EXPECT_EQ(RowNamed(page, "Brightline Runtime"), -1);
    EXPECT_EQ(RowNamed(page, "Update for Brightline Office Suite (KB5001201)"), -1);

    page.SelectRow(RowNamed(page, "Aurora Photo Studio"));
    Save("uninstaller_report.png");
    // Index 1 of cbView is the icon view pictured as uninstaller_icons.png; index 0 returns to the
    // view pictured before it.
    page.cbView->setCurrentIndex(1);
    Save("uninstaller_icons.png");
    page.cbView->setCurrentIndex(0);

    // Ticking the box makes the page gather its rows again; the pump waits for the info work,
    // after which exactly four more rows are expected.
    page.chShowUpdates->click();
    ASSERT_TRUE(Pump(20000, [&] { return !page.InfoRunning(); }));
    EXPECT_EQ(static_cast<int>(page.Rows().size()), rows + 4); // two updates in each suite
    EXPECT_GE(RowNamed(page, "Update for Brightline Office Suite (KB5001201)"), 0);
}

// Alpha has both commands, Beta only an uninstall command, so selecting Beta disables Modify but
// keeps Uninstall, and no selection disables Uninstall; Alpha's gone.exe does not exist, so its
// Uninstall is expected to give one message and never start anything.
TEST_F(UninstallPageTest, ButtonsFollowTheSelectionAndAMissingProgramIsNeverStarted) {
    WriteProgram("Alpha", "Alpha", "C:\\Program Files\\Alpha\\gone.exe /S",
                 "C:\\Program Files\\Alpha\\gone.exe /modify");
    WriteProgram("Beta", "Beta", "C:\\Program Files\\Beta\\un.exe");
    TframeUninstall& page = ShowPage();
    ASSERT_EQ(page.Rows().size(), 2u);
    // Row 0 is expected to be selected as soon as the page is shown.
    EXPECT_EQ(page.SelectedRow(), 0);
    EXPECT_TRUE(page.btnModify->isEnabled());
    EXPECT_TRUE(page.btnUninstall->isEnabled());
    page.SelectRow(1);
    EXPECT_FALSE(page.btnModify->isEnabled());
    EXPECT_TRUE(page.btnUninstall->isEnabled());
    page.SelectRow(-1);
    EXPECT_FALSE(page.btnUninstall->isEnabled());

    page.SelectRow(0);
    page.btnUninstall->click();
    const auto texts = prompts_->MessageTexts();
    ASSERT_EQ(texts.size(), 1u);
    // The single message carries the page's own wording and the system text for the error.
    EXPECT_NE(texts[0].find("could not be started"), std::string::npos);
    EXPECT_NE(texts[0].find("The system cannot find the file specified."), std::string::npos);
    EXPECT_FALSE(page.Busy());
    // Still two rows after the list is built again: the failed start removed nothing.
    EXPECT_EQ(page.Rows().size(), 2u); // built again
}

// A script named wine that sleeps one second and exits 0 is put first on PATH, and a 50 ms timer
// counts ticks while the Uninstall click runs; at least 10 ticks show the page kept the event loop
// turning while it waited.
TEST_F(UninstallPageTest, TheWindowKeepsPaintingWhileTheCommandRuns) {
    const std::filesystem::path bin = dir_ / "host-bin";
    std::filesystem::create_directories(bin);
    {
        std::ofstream wine(bin / "wine");
        wine << "#!/bin/sh\nsleep 1\nexit 0\n";
    }
    ::chmod((bin / "wine").c_str(), 0755);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    std::filesystem::create_directories(dir_ / "drive_c" / "Program Files" / "Gamma");
    // un.exe only has to exist on the machine's C: drive; gamma.dat is a file the uninstall leaves
    // in the program folder.
    std::ofstream(dir_ / "drive_c" / "Program Files" / "Gamma" / "un.exe") << "MZ";
    std::ofstream(dir_ / "drive_c" / "Program Files" / "Gamma" / "gamma.dat") << "data";
    // The quotes keep the space in "Program Files" inside the program path.
    WriteProgram("Gamma", "Gamma", "\"C:\\Program Files\\Gamma\\un.exe\" /S");

    TframeUninstall& page = ShowPage();
    ASSERT_EQ(page.Rows().size(), 1u);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    // No answers the question about what the uninstaller left, so the folder and gamma.dat are
    // expected to stay.
    prompts_->Press(PromptButton::No); // what the uninstaller left: kept
    page.btnUninstall->click();
    ::setenv("PATH", oldPath.c_str(), 1);
    // One second at 50 ms gives about 20 ticks; 10 allows for a slow machine.
    EXPECT_GE(ticks, 10); // timers ran during the one-second wait
    EXPECT_FALSE(page.Busy());
    const auto texts = prompts_->MessageTexts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("C:\\Program Files\\Gamma"), std::string::npos);
    // The message is expected to name both the leftover folder and the program's uninstall key.
    EXPECT_NE(texts[0].find("Uninstall\\Gamma"), std::string::npos);
    EXPECT_TRUE(
        std::filesystem::exists(dir_ / "drive_c" / "Program Files" / "Gamma" / "gamma.dat"));
}

} // namespace
} // namespace lx::manager::ui
