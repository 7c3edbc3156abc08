// The Home page's figures from a statistics file written by the test, the date rule, and the
// screenshots of Home and About.

#include "Common/SharedAppFolder.h"
#include "Common/StatKeys.h"
#include "shell/ui/HomeFigures.h"
#include "shell/ui/HomePage.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/TipOfTheDay.h"
#include "shell/ui/UserGuide.h"
#include "ui_fixture.h"

#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <set>

namespace lx::ui::test {
namespace {

using namespace common;

// Each pair is a stored statistics text and the Home text it must give; a date is read month
// first, with or without surrounding quotes and a trailing time, and any other form, any
// impossible day and the empty text all give "Never".
TEST(HomeDateTextTest, ShowsRealDatesAndNeverForAnythingElse) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"'12/25/2012 10:05'", "Tuesday Dec 25, 2012"},
        {"3/1/2024", "Friday Mar 01, 2024"},
        {"Never", "Never"},
        {"On startup", "Never"},
        {"25/12/2012 10:05", "Never"}, // day first
        {"2012-12-25", "Never"},
        {"02/30/2013", "Never"}, // no such day
        {"12/30/1899", "Never"}, // the zero date
        {"", "Never"},
    };
    // Streaming the stored text names the failing case in the test output.
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(HomeDateText(stored), shown) << stored;
}

TEST_F(UiTest, HomeShowsTheStatisticsFileWithinTheFirstTick) {
    TfrmMain& main = StartMain();
    HomePage& home = main.Home();
    // Before the first refresh: the initial texts.
    EXPECT_EQ(home.Value("Status"), "0");
    // These are the page's initial texts, which the statistics timer has not yet replaced.
    EXPECT_EQ(home.Value("Attempt Type"), "N/A");
    // The live update button starts hidden and is checked against the main window.
    EXPECT_FALSE(home.btnLiveUpdate->isVisibleTo(&main));

    // The statistics file belongs to the machine the session opened; an empty path would mean the
    // writes below go nowhere.
    const StatFile stats = MachineStatFile();
    ASSERT_FALSE(stats.Path().empty());
    // Written as text, so the thousands separator reaches the page unchanged: "1,234" is shown as
    // "1,234".
    ASSERT_TRUE(stats.StatWriteText(LUMIVEX_MAIN_SECTION, FOUND_ERRORS_COUNT, "1,234"));
    ASSERT_TRUE(stats.StatWriteInt(LUMIVEX_MAIN_SECTION, FIXED_ERRORS_COUNT, 77));
    ASSERT_TRUE(stats.StatWriteText(LUMIVEX_MAIN_SECTION, LAST_SCAN_TIME, "'12/25/2012 10:05'"));
    // A stored text that is no date, such as "On startup", is shown as "Never".
    ASSERT_TRUE(stats.StatWriteText(LUMIVEX_MAIN_SECTION, NEXT_SCAN_TIME, "On startup"));
    // Unreadable text in a date field also ends as "Never".
    ASSERT_TRUE(stats.StatWriteText(LUMIVEX_MAIN_SECTION, LX_LAST_REG_DEFRAG, "garbage"));
    ASSERT_TRUE(stats.StatWriteBool(LUMIVEX_MAIN_SECTION, LX_REGMON_STATE_ENABLED, true));
    ASSERT_TRUE(stats.StatWriteInt(LUMIVEX_MAIN_SECTION, LX_REGMON_EVENTS_MONITORED_COUNT, 12));
    // The count is read as a number from text, so "0x10" is shown as 16.
    ASSERT_TRUE(stats.StatWriteText(LUMIVEX_MAIN_SECTION, LX_REGMON_EVENTS_COUNT, "0x10"));
    ASSERT_TRUE(
        stats.StatWriteText(LUMIVEX_MAIN_SECTION, LX_REGMON_LAST_EVENT_DATETIME, "7/4/2021 9:00"));
    ASSERT_TRUE(stats.StatWriteText(LUMIVEX_MAIN_SECTION, LX_REGMON_LAST_EVENT_TYPE, "Deleted"));

    // Waits up to 1000 ms for the first timer refresh; "Status" turns "ON" only once the enabled
    // flag has been read.
    EXPECT_TRUE(Pump(1000, [&] { return home.Value("Status") == "ON"; }));
    const std::vector<std::pair<QString, QString>> rows = {
        {"Errors Found", "1,234"},
        {"Errors Fixed", "77"},
        {"Last Scan", "Tuesday Dec 25, 2012"},
        {"Next Scheduled Scan", "Never"},
        {"Last Defrag", "Never"},
        {"Status", "ON"},
        {"Keys Monitored", "12"},
        {"Attempts Traced", "16"},
        {"Last Attempt", "Sunday Jul 04, 2021"},
        {"Attempt Type", "Deleted"},
    };
    for (const auto& [caption, value] : rows)
        EXPECT_EQ(home.Value(caption), value) << caption.toStdString();
    // After the first tick the timer runs every 3000 ms, so the later change is pushed with a
    // direct refresh rather than by waiting.
    EXPECT_EQ(main.StatTimer()->interval(), 3000);

    // A later change shows at the next tick.
    ASSERT_TRUE(stats.StatWriteBool(LUMIVEX_MAIN_SECTION, LX_REGMON_STATE_ENABLED, false));
    main.RefreshStatistics();
    // The flag written as false shows as "OFF".
    EXPECT_EQ(home.Value("Status"), "OFF");
}

TEST_F(UiTest, FirstShowDrawsATipOnlyWhenTipsAreOn) {
    for (bool tips : {true, false}) {
        // The setting is written before the window starts, because it is read when the window is
        // first shown.
        WithSettings([&](shell::TNVLXSettings& s) { s.WriteShowTips(tips); });
        TfrmMain& main = StartMain();
        // Every known tip as a QString, built from the string views' data and size, for the
        // membership check below.
        const std::set<QString> all = [] {
            std::set<QString> s;
            for (auto t : TNVLXTipOfTheDay::kTips)
                s.insert(QString::fromUtf8(t.data(), static_cast<int>(t.size())));
            return s;
        }();
        // The marker shows whether the first show replaced the tip: with tips on it must become
        // one of the known tips, with tips off it must stay.
        main.Home().SetTip("marker");
        main.show();
        if (tips)
            EXPECT_TRUE(all.count(main.Home().Tip())) << main.Home().Tip().toStdString();
        else
            EXPECT_EQ(main.Home().Tip(), "marker");
        // Dropping the session lets the next round start a fresh window with the other setting.
        session_.reset();
    }
}

// Help opens a guide that exists: the program puts it into its folder's "Help" at start, with
// every picture its page shows.
TEST_F(UiTest, TheUserGuideIsInTheProgramFolderWithItsPictures) {
    StartMain();
    // The guide lives in the program folder's Help directory; its path is mapped to a host path
    // before the file is read.
    const std::string page = UserGuidePath();
    EXPECT_EQ(page, ApplicationFile("Help\\index.htm"));
    const auto host = MachineHostPath(page);
    ASSERT_TRUE(host && std::filesystem::exists(*host)) << page;
    std::ifstream in(*host);
    const std::string html{std::istreambuf_iterator<char>(in), {}};
    int pictures = 0;
    // Finds each src=" attribute in turn, restarting one character past the previous match.
    for (std::size_t at = html.find("src=\""); at != std::string::npos;
         at = html.find("src=\"", at + 1)) {
        // Skips the five characters of src=" so the file name starts right after the opening
        // quote.
        const std::size_t start = at + 5;
        // Takes the text up to the closing quote; the picture path is relative to the page's
        // folder.
        const std::string file = html.substr(start, html.find('"', start) - start);
        ++pictures;
        EXPECT_TRUE(std::filesystem::exists(host->parent_path() / file)) << file;
    }
    // The page must reference at least six pictures.
    EXPECT_GE(pictures, 6);
    // A guide changed on disk is put right at the next start.
    std::ofstream(*host, std::ios::trunc) << "damaged";
    // After the page is overwritten with "damaged", installing again must restore the exact text
    // read before.
    ASSERT_TRUE(InstallUserGuide());
    std::ifstream again(*host);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), html);
}

// The pictures anyone can look at: <build>/screenshots/home.png and about.png.
TEST_F(UiTest, ScreenshotsOfHomeAndAbout) {
    // Screenshots go into the build folder so they outlive the test.
    const std::filesystem::path out = std::filesystem::path(LUMIVEX_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(out);
    // Page 0 is Home and page 13 is About; each round starts its own session.
    for (const auto& [page, name] : {std::pair{0, "home.png"}, std::pair{13, "about.png"}}) {
        StartMain();
        const StatFile stats = MachineStatFile();
        // Only the first write is checked; the rest only make the pictures look filled in.
        ASSERT_TRUE(stats.StatWriteText(LUMIVEX_MAIN_SECTION, FOUND_ERRORS_COUNT, "148"));
        stats.StatWriteText(LUMIVEX_MAIN_SECTION, FIXED_ERRORS_COUNT, "146");
        stats.StatWriteText(LUMIVEX_MAIN_SECTION, LAST_SCAN_TIME, "'03/14/2026 09:12'");
        stats.StatWriteText(LUMIVEX_MAIN_SECTION, NEXT_SCAN_TIME, "'03/21/2026 09:00'");
        stats.StatWriteText(LUMIVEX_MAIN_SECTION, LX_LAST_REG_DEFRAG, "'02/02/2026 18:40'");
        stats.StatWriteBool(LUMIVEX_MAIN_SECTION, LX_REGMON_STATE_ENABLED, true);
        stats.StatWriteInt(LUMIVEX_MAIN_SECTION, LX_REGMON_EVENTS_MONITORED_COUNT, 24);
        stats.StatWriteInt(LUMIVEX_MAIN_SECTION, LX_REGMON_EVENTS_COUNT, 3);
        stats.StatWriteText(LUMIVEX_MAIN_SECTION, LX_REGMON_LAST_EVENT_DATETIME,
                            "'03/15/2026 11:02'");
        stats.StatWriteText(LUMIVEX_MAIN_SECTION, LX_REGMON_LAST_EVENT_TYPE, "Value changed");
        const QString file = QString::fromStdString((out / name).string());
        // The session renders the given page into the file and returns false when it cannot.
        ASSERT_TRUE(session_->SaveScreenshot(file, page));
        if (page == 0)
            EXPECT_EQ(session_->Main().Home().Value("Errors Found"), "148");
        QImage image(file);
        ASSERT_FALSE(image.isNull());
        // The picture is 770 by 485; x = 385 is the middle column and y = 20 lies in the banner.
        EXPECT_EQ(image.size(), QSize(770, 485));
        // Rounded corners are see-through; the banner is not.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(385, 20)), 255);
        // Resetting the session lets the next round start a new window.
        session_.reset();
    }
}

} // namespace
} // namespace lx::ui::test
