#include "Common/scanners/other/HistoryList.h"
#include "OtherMachine.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::FakeSettings;
using test::Found;
using test::OtherMachine;
using V = std::vector<Found>;

const std::string kMru =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU";
const std::string kM = "HKEY_CURRENT_USER\\" + kMru;

V scanHistory(const FakeSettings& settings = {}) {
    return test::Scan(kSectionHistoryList, [&] {
        return TNVLXRegistryCommon::Create<TNVLXHistoryList>(true, settings);
    });
}

TEST(HistoryList, RecentFilesOnUpperCaseDrivesThatAreGoneAreReported) {
    OtherMachine m;
    m.files.file("Docs/here.txt");
    m.files.file("Program Files/My Application/Read Me First.txt");
    const struct {
        const char* name;
        const char* data;
        bool reported;
    } cases[] = {
        {"a", "C:\\Docs\\gone.txt", true},
        {"b", "C:\\Docs\\here.txt", false},
        // Lower-case drive letters are never matched.
        {"c", "c:\\Docs\\gone.txt", false},
        // The drive may stand anywhere in the text.
        {"d", "saved as E:\\gone\\x.txt", true},
        {"e", "C:\\Docs\\here.txt /x", false},
        {"f", "C:\\Docs\\gone,1.txt", false},
        {"g", "%USERPROFILE%\\gone.txt", true},
        {"h", "C:\\PROGRA~1\\MYAPPL~1\\README~1.TXT", false},
        {"i", "relative\\gone.txt", false},
        {"MRUList", "C:\\Docs\\gone.txt", false},
        {"j", "C:\\Secret\\gone.txt", false},
    };
    V expected;
    for (const auto& c : cases) {
        m.registry.str(HKEY_CURRENT_USER, kMru + "\\txt", c.name, c.data);
        if (c.reported)
            expected.push_back({kM + "\\txt", c.name, c.data});
    }
    FakeSettings settings;
    settings.folder = "C:\\SECRET";
    EXPECT_EQ(scanHistory(settings), expected);
}

TEST(HistoryList, WalksTwoLevelsBelowTheListInBothViews) {
    OtherMachine m(true);
    auto& reg = m.registry;
    reg.str(HKEY_CURRENT_USER, kMru, "a", "C:\\top.txt");
    reg.str(HKEY_CURRENT_USER, kMru + "\\txt\\sub", "a", "C:\\level2.txt");
    reg.str(HKEY_CURRENT_USER, kMru + "\\txt\\sub\\deeper", "a", "C:\\level3.txt");
    // HKCU is one key for both views, so its entries are reported once.
    EXPECT_EQ(scanHistory(), (V{
                                 {kM, "a", "C:\\top.txt", false},
                                 {kM + "\\txt\\sub", "a", "C:\\level2.txt", false},
                             }));
}

} // namespace
} // namespace lx::common
