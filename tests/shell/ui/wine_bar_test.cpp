// The bar over every page while Wine uses the prefix: shown when Wine starts, gone (and the
// machine writable again) when it ends, and the button asks before it ends anything.

#include "../../platform/machine/FakeWineServer.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/WineBar.h"
#include "ui_fixture.h"

#include <QLabel>
#include <QPushButton>

namespace lx::ui::test {
namespace {

TEST_F(UiTest, TheWineBarShowsWhileWineUsesThePrefixAndAsksBeforeClosingIt) {
    TfrmMain& main = StartMain();
    main.show();
    auto* bar = main.findChild<WineBar*>("wineBar");
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isVisible());

    lx::test::FakeWineServer wine(dir_);
    bar->Check();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(session_->Machine().readOnly());
    EXPECT_EQ(bar->findChild<QLabel*>()->text().toStdString(), kWineBarText);
    EXPECT_EQ(bar->CloseButton()->text().toStdString(), kWineCloseButtonText);
    const std::filesystem::path out = std::filesystem::path(LUMIVEX_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(out);
    ASSERT_TRUE(main.Picture().save(QString::fromStdString((out / "wine-bar.png").string())));

    // "No" ends nothing: the bar stays.
    prompts_->Press(common::PromptButton::No);
    bar->CloseButton()->click();
    ASSERT_EQ(prompts_->MessageTexts(), std::vector<std::string>{kWineCloseQuestion});
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(session_->Machine().readOnly());

    // Wine ends: the bar goes and changes are on again.
    wine.Stop();
    bar->Check();
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(session_->Machine().readOnly());
}

} // namespace
} // namespace lx::ui::test
