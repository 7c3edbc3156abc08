// The System Restore page on a machine made in the test: create, list, delete, clear and
// restore through the page, with the scripted prompts standing in for the user.

#include "SystemRestore/ui/SystemRestoreFrame.h"
#include "SystemRestore/ui/SystemRestorePages.h"
#include "platform/system/ShutdownState.h"
#include "platform/win32/RegistryApi.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/ui_fixture.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <cstring>

namespace lx::systemrestore::ui {
namespace {

using common::PromptButton;
using lx::ui::test::Pump;

class SystemRestorePageTest : public lx::ui::test::UiTest {
protected:
    SystemRestorePageTest() { platform::ShutdownState::clear(); }
    ~SystemRestorePageTest() override {
        page_.reset();
        machine_.reset();
        platform::ShutdownState::clear();
    }

    void OpenMachine() {
        machine_.reset();
        std::string error;
        machine_ = platform::Machine::open(dir_, platform::MachineOptions{}, error);
        ASSERT_TRUE(machine_) << error;
    }
    // The page as the factory makes it, once its startup timer has listed the points.
    TframeSystemRestore& OpenPage() {
        page_ = std::make_unique<TframeSystemRestore>();
        page_->RefreshDelayMs = 0;
        page_->EndProgram = [this] { ++ended_; };
        Pump(2000, [this] { return !page_->tmStartup->isActive() && !page_->Busy(); });
        return *page_;
    }
    static std::vector<std::string> Column(const TframeSystemRestore& page, int column) {
        std::vector<std::string> texts;
        for (int r = 0; r < page.lvPoints->rowCount(); ++r)
            texts.push_back(page.lvPoints->item(r, column)->text().toStdString());
        return texts;
    }
    static void SetProbe(const char* data) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Probe", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(key, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                       static_cast<DWORD>(std::strlen(data) + 1));
        RegCloseKey(key);
    }
    static std::string Probe() {
        char buffer[64] = {};
        DWORD size = sizeof buffer, type = 0;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Probe", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "<no key>";
        const LONG rc =
            RegQueryValueExA(key, "v", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? std::string(buffer) : "<none>";
    }

    std::unique_ptr<platform::Machine> machine_;
    std::unique_ptr<TframeSystemRestore> page_;
    int ended_ = 0;
};

TEST_F(SystemRestorePageTest, CreateListDeleteAndClearThroughThePage) {
    OpenMachine();
    TframeSystemRestore& page = OpenPage();
    EXPECT_EQ(page.lvPoints->rowCount(), 0);
    EXPECT_TRUE(page.btnCreate->isEnabled());
    EXPECT_FALSE(page.btnRestore->isEnabled());
    EXPECT_FALSE(page.btnDelete->isEnabled());
    EXPECT_FALSE(page.btnClear->isEnabled());

    prompts_->Enter("Before the update");
    page.btnCreate->click();
    prompts_->CancelInput(); // a cancelled box makes nothing
    page.btnCreate->click();
    prompts_->Enter("Second");
    page.btnCreate->click();
    const auto asked = prompts_->Transcript().front();
    EXPECT_EQ(asked.Input.Caption, kCreateCaption);
    EXPECT_EQ(asked.Input.Prompt, kCreatePrompt);
    EXPECT_EQ(Column(page, kColSequence), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Column(page, kColType), (std::vector<std::string>{"Manual", "Manual"}));
    EXPECT_EQ(Column(page, kColDescription),
              (std::vector<std::string>{"Before the update", "Second"}));
    EXPECT_FALSE(Column(page, kColDate)[0].empty());
    EXPECT_EQ(page.lvPoints->currentRow(), 0);
    EXPECT_TRUE(page.btnRestore->isEnabled());
    EXPECT_TRUE(page.btnDelete->isEnabled());
    EXPECT_TRUE(page.btnClear->isEnabled());
    EXPECT_TRUE(page.lblStatus->text().isEmpty());
    EXPECT_TRUE(page.CanLeave());

    // Delete asks first; No keeps the point, Yes removes the selected one.
    page.lvPoints->selectRow(1);
    prompts_->Press(PromptButton::No);
    page.btnDelete->click();
    EXPECT_EQ(page.lvPoints->rowCount(), 2);
    prompts_->Press(PromptButton::Yes);
    page.btnDelete->click();
    EXPECT_EQ(Column(page, kColSequence), std::vector<std::string>{"1"});

    prompts_->Press(PromptButton::Yes);
    page.btnClear->click();
    EXPECT_EQ(page.lvPoints->rowCount(), 0);
    EXPECT_FALSE(page.btnClear->isEnabled());
    const auto texts = prompts_->MessageTexts();
    EXPECT_EQ(texts, (std::vector<std::string>{kDeleteQuestionText, kDeleteQuestionText,
                                               kClearQuestionText}));
}

TEST_F(SystemRestorePageTest, RestoreRestartsTheMachineIntoThePoint) {
    OpenMachine();
    SetProbe("before");
    TframeSystemRestore& page = OpenPage();
    prompts_->Enter("Known good");
    page.btnCreate->click();
    SetProbe("after");
    ASSERT_EQ(page.lvPoints->rowCount(), 1);

    prompts_->Press(PromptButton::No);
    page.btnRestore->click();
    EXPECT_FALSE(platform::ShutdownState::requested());
    prompts_->Press(PromptButton::Yes);
    page.btnRestore->click();
    EXPECT_EQ(prompts_->Transcript().back().Message.Text, kRestoreQuestionText);
    EXPECT_EQ(prompts_->Transcript().back().Message.Caption, "Nordavin Lumivex");
    EXPECT_TRUE(platform::ShutdownState::requested());
    EXPECT_EQ(ended_, 1);
    EXPECT_FALSE(page.Busy());

    // The machine comes back from its restart as the point left it.
    page_.reset();
    machine_.reset();
    platform::ShutdownState::clear();
    OpenMachine();
    EXPECT_EQ(Probe(), "before");
}

TEST_F(SystemRestorePageTest, ServiceErrorsAreShownAndThePageStaysUsable) {
    WriteFacts("systemRestore=0\n");
    OpenMachine();
    TframeSystemRestore& page = OpenPage();
    ASSERT_EQ(prompts_->MessageTexts(), std::vector<std::string>{"SystemRestore is Disabled"});
    prompts_->Enter("Not possible");
    page.btnCreate->click();
    EXPECT_EQ(prompts_->MessageTexts()[1],
              "Error at start of operation: SystemRestore is Disabled");
    EXPECT_FALSE(page.Busy());
    EXPECT_TRUE(page.btnCreate->isEnabled());
    EXPECT_EQ(page.lvPoints->rowCount(), 0);
}

TEST_F(SystemRestorePageTest, AUserWhoIsNoAdministratorSeesOneMessageAndNothingEnabled) {
    WriteFacts("administrator=0\n");
    OpenMachine();
    TframeSystemRestore& page = OpenPage();
    Pump(300);
    EXPECT_EQ(prompts_->MessageTexts(), std::vector<std::string>{kNoPrivilegesText});
    EXPECT_EQ(prompts_->Transcript()[0].Message.Icon, common::PromptIcon::Error);
    for (QWidget* w : std::initializer_list<QWidget*>{
             page.lvPoints, page.btnCreate, page.btnRestore, page.btnDelete, page.btnClear})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(page.CanLeave());
}

TEST_F(SystemRestorePageTest, BeforeWindowsSixDeleteStaysOffButClearAllWorks) {
    OpenMachine();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD five = 5;
    RegSetValueExA(key, "CurrentMajorVersionNumber", 0, REG_DWORD,
                   reinterpret_cast<const BYTE*>(&five), sizeof five);
    RegCloseKey(key);
    TNVLXSystemRestore client;
    ASSERT_TRUE(client.CreateRestorePoint("one"));
    ASSERT_TRUE(client.CreateRestorePoint("two"));

    TframeSystemRestore& page = OpenPage();
    ASSERT_EQ(page.lvPoints->rowCount(), 2);
    EXPECT_EQ(Column(page, kColType), (std::vector<std::string>{"Checkpoint", "Checkpoint"}));
    EXPECT_FALSE(page.btnDelete->isEnabled());
    prompts_->Press(PromptButton::Yes);
    page.btnClear->click();
    EXPECT_EQ(page.lvPoints->rowCount(), 0);
}

TEST_F(SystemRestorePageTest, TheNavigationItemShowsThePage) {
    RegisterSystemRestorePages();
    lx::ui::TfrmMain& main = StartMain();
    {
        TNVLXSystemRestore client;
        ASSERT_TRUE(client.CreateRestorePoint("Before installing drivers"));
        ASSERT_TRUE(client.CreateRestorePoint("Lumivex automatic restore point"));
    }
    auto* page = dynamic_cast<TframeSystemRestore*>(
        lx::ui::TNVLXActiveFrame::ShowPage(kSystemRestorePageIndex));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Hint(), "System Restore");
    main.show();
    ASSERT_TRUE(Pump(2000, [&] { return page->lvPoints->rowCount() == 2; }));
    Pump(150);
    const QString folder = QString(LUMIVEX_BINARY_DIR) + "/screenshots";
    QDir().mkpath(folder);
    EXPECT_TRUE(main.Picture().save(folder + "/system-restore.png"));
}

} // namespace
} // namespace lx::systemrestore::ui
