#include "Common/ScanState.h"
#include "Common/SystemDateText.h"
#include "RepairTestMachine.h"
#include "scan/RepairLists.h"

#include <gtest/gtest.h>

namespace lx::scan {
namespace {

using common::DateTimeParts;
using common::MakeLocalTime;
using test::RepairTestMachine;

TEST(BackupFileNames, UsePlainNumbersWithoutLeadingZeros) {
    struct Case {
        DateTimeParts when;
        const char* stem;
    };
    const Case cases[] = {
        {{2012, 3, 5, 9, 7, 2}, "LXB_201235_972"},
        {{2026, 12, 13, 23, 59, 59}, "LXB_20261213_235959"},
        {{2020, 1, 1, 0, 0, 0}, "LXB_202011_000"},
    };
    for (const Case& c : cases) {
        const BackupFileNames names = MakeBackupFileNames(MakeLocalTime(c.when));
        EXPECT_EQ(names.Registry, std::string(c.stem) + ".bck");
        EXPECT_EQ(names.Archive, std::string(c.stem) + ".bcr");
    }
}

TEST(DatePatterns, FormatAsTheSystemWritesThem) {
    const auto t = MakeLocalTime({2012, 3, 5, 21, 7, 2});
    const std::pair<const char*, const char*> cases[] = {
        {"M/d/yyyy", "3/5/2012"}, {"dd.MM.yy", "05.03.12"},     {"h:mm:ss tt", "9:07:02 PM"},
        {"HH:mm:ss", "21:07:02"}, {"d MMM yyyy", "5 Mar 2012"}, {"'at' H'h'", "at 21h"},
        {"MMMM d", "March 5"},
    };
    for (const auto& [pattern, expected] : cases)
        EXPECT_EQ(common::FormatWithPattern(t, pattern), expected) << pattern;
}

class RepairListsTest : public ::testing::Test {
protected:
    void SetUp() override { common::ScanProblems().Clear(); }
    void TearDown() override { common::ScanProblems().Clear(); }
};

TEST_F(RepairListsTest, FixSectionsFollowTheFirstProblemOfEachSection) {
    RepairTestMachine::addValue(3, "HKEY_CURRENT_USER\\A", "x");
    RepairTestMachine::addValue(16, "HKEY_CURRENT_USER\\B", "y", false, true);
    RepairTestMachine::addValue(3, "HKEY_CURRENT_USER\\C", "z");
    RepairTestMachine::addConfigLine("C:\\windows\\win.ini", "run");
    const auto sections = BuildFixSections(common::ScanProblems());
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].Entry, "Software Location;3");
    // A section whose only problem is unticked still gets its entry.
    EXPECT_EQ(sections[1].Entry, "Sound and AppEvents;16");
    EXPECT_EQ(sections[2].Entry, "Config Files;12");
}

TEST_F(RepairListsTest, KeysAndFilesAreTakenOnceFromSelectedProblemsAndLogged) {
    RepairTestMachine machine;
    const std::string logPath = "C:\\repair-log.txt";
    RepairTestMachine::addValue(1, "HKEY_CURRENT_USER\\Software\\A", "one");
    RepairTestMachine::addValue(1, "HKEY_CURRENT_USER\\Software\\A", "two");
    RepairTestMachine::addValue(1, "HKEY_CURRENT_USER\\Software\\Skipped", "x", false, true);
    RepairTestMachine::addValue(9, "HKEY_LOCAL_MACHINE\\Software\\U\\App", "DisplayIcon", false,
                                false, "HKEY_LOCAL_MACHINE\\Software\\U\\App");
    RepairTestMachine::addValue(9, "HKEY_LOCAL_MACHINE\\Software\\V", "", false, false,
                                "HKEY_LOCAL_MACHINE\\Software\\Alt");
    RepairTestMachine::addValue(3, "HKEY_LOCAL_MACHINE\\Software\\W", "p", true);
    RepairTestMachine::addValue(3, "HKEY_LOCAL_MACHINE\\Software\\W", "p", false);
    RepairTestMachine::addConfigLine("C:\\windows\\win.ini", "load");
    RepairTestMachine::addConfigLine("C:\\windows\\win.ini", "run");
    RepairTestMachine::addConfigLine("C:\\windows\\system.ini", "drv");

    const RepairLists lists = BuildRepairLists(common::ScanProblems(), ScanLog(logPath));
    std::vector<std::pair<std::string, bool>> keys;
    for (const BackupKey& k : lists.Keys)
        keys.emplace_back(k.Path, k.Wow64View);
    // The same path found in both views is two different keys: both must be backed up.
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, bool>>{
                        {"HKEY_CURRENT_USER\\Software\\A", false},
                        {"HKEY_LOCAL_MACHINE\\Software\\U\\App", false},
                        {"HKEY_LOCAL_MACHINE\\Software\\Alt", false},
                        {"HKEY_LOCAL_MACHINE\\Software\\W", true},
                        {"HKEY_LOCAL_MACHINE\\Software\\W", false},
                    }));
    EXPECT_EQ(lists.Files,
              (std::vector<std::string>{"C:\\windows\\win.ini", "C:\\windows\\system.ini"}));
    EXPECT_EQ(machine.readFile(logPath), "NCF,HKEY_CURRENT_USER\\Software\\A\r\n"
                                         "NCF,HKEY_CURRENT_USER\\Software\\A\r\n"
                                         "NCF,HKEY_LOCAL_MACHINE\\Software\\U\\App\r\n"
                                         "NCF,HKEY_LOCAL_MACHINE\\Software\\Alt\r\n"
                                         "NCF,HKEY_LOCAL_MACHINE\\Software\\W\r\n"
                                         "NCF,HKEY_LOCAL_MACHINE\\Software\\W\r\n"
                                         "CF,load\r\n"
                                         "CF,run\r\n"
                                         "CF,drv\r\n");
}

} // namespace
} // namespace lx::scan
