/*
 * Tests CollectSectionProblems, which walks a ProblemList and takes the entries of one section.
 * With no table it fills a DisplayList; with a table it turns registry problems into table rows,
 * while config-file lines still go to the display list. The fixture's list holds two section-3
 * registry problems around a section-12 config line, plus one section-9 problem, so both position
 * and section filtering show up. ScanLogLine and ConfigFixError turn the collected errors into log
 * lines.
 */
#include "Common/ResultTable.h"
#include "scan/SectionResults.h"

#include <gtest/gtest.h>

namespace lx::scan {
namespace {

using common::TNVLXRegProblem;

void add(common::ProblemList& list, std::uint8_t section, std::string key, std::string value,
         std::string data, std::uint8_t kind = common::kProblemRegistryValue,
         std::string related = {}, std::string file = {}) {
    // The last argument is true only for section-3 problems.
    list.Add(TNVLXRegProblem::Create(std::move(key), std::move(value), std::move(data),
                                     std::move(related), std::move(file), kind, false, section,
                                     section == 3));
}

class SectionResults : public ::testing::Test {
protected:
    SectionResults() {
        add(problems, 3, "HKEY_LOCAL_MACHINE\\Software\\A", "", "C:\\gone\\a.exe");
        add(problems, 12, "DEVICE", "4", "C:\\WINDOWS\\gone.sys", common::kProblemConfigLine, {},
            "C:\\config.sys");
        // The related key given here comes back as display[1].Error.AlternateKey.
        add(problems, 3, "HKEY_LOCAL_MACHINE\\Software\\B", "Path", "C:\\gone", 0,
            "HKEY_LOCAL_MACHINE\\Software\\B");
        add(problems, 9, "HKEY_LOCAL_MACHINE\\Software\\C", "x", "y");
    }

    common::ProblemList problems;
    DisplayList display;
};

TEST_F(SectionResults, InteractiveScanFillsTheDisplayListInListOrder) {
    CollectSectionProblems(3, problems, ScanLog(), nullptr, display);
    ASSERT_EQ(display.size(), 2u);
    // ProblemIndex is the position in the whole list, so the section-3 entries are 0 and 2,
    // skipping the config line at 1.
    EXPECT_EQ(display[0].ProblemIndex, 0);
    // An empty value name is shown as "Default".
    EXPECT_EQ(display[0].Error.ValueName, "Default");
    EXPECT_TRUE(display[0].FileFlag);
    EXPECT_TRUE(display[0].Error.Wow64View);
    EXPECT_FALSE(display[0].Checked);
    EXPECT_EQ(display[1].ProblemIndex, 2);
    EXPECT_FALSE(display[1].FileFlag);
    EXPECT_EQ(display[1].Error.AlternateKey, "HKEY_LOCAL_MACHINE\\Software\\B");
}

TEST_F(SectionResults, ScheduledScanSendsRegistryProblemsToTheTableButKeepsConfigLines) {
    common::ResultTable table;
    table.Reset("unsaved.csv");
    CollectSectionProblems(3, problems, ScanLog(), &table, display);
    CollectSectionProblems(12, problems, ScanLog(), &table, display);
    // Only the two section-3 registry problems become rows; the section-12 config line is not put
    // in the table.
    EXPECT_EQ(table.RowCount(), 2u);
    EXPECT_EQ(table.Value(0, "DESCRIPTION"),
              "HKEY_LOCAL_MACHINE\\Software\\A Value: Default File Name: C:\\gone\\a.exe");
    // The second row's SCAN_CONTROLS is "3", the same as its section.
    EXPECT_EQ(table.Value(1, "SCAN_CONTROLS"), "3");
    ASSERT_EQ(display.size(), 1u);
    EXPECT_EQ(display[0].Section, 12);
    EXPECT_EQ(display[0].Error.Kind, common::kProblemConfigLine);
    EXPECT_EQ(display[0].Error.ConfigFile, "C:\\config.sys");
    EXPECT_EQ(display[0].Error.ValueName, "DEVICE");
}

TEST_F(SectionResults, LogLinesNameKeyValueTwiceLinePathAndAlternateKey) {
    CollectSectionProblems(3, problems, ScanLog(), nullptr, display);
    const FixError config = ConfigFixError(*problems.At(1));
    // Fields: a leading tag, the key, the value name twice, the line path and the alternate key.
    // Registry problems leave the path empty, and the config problem leaves the key empty.
    EXPECT_EQ(ScanLogLine(display[0].Error),
              "NCF,HKEY_LOCAL_MACHINE\\Software\\A,Default,Default,,");
    EXPECT_EQ(ScanLogLine(display[1].Error),
              "NCF,HKEY_LOCAL_MACHINE\\Software\\B,Path,Path,,HKEY_LOCAL_MACHINE\\Software\\B");
    EXPECT_EQ(ScanLogLine(config), "CF,,DEVICE,DEVICE,C:\\WINDOWS\\gone.sys,");
}

TEST_F(SectionResults, SectionsWithoutAScannerCollectNothing) {
    // Sections 0, 4, 20 and 21 collect nothing, even with a problem of that section in the list,
    // while section 9 from the fixture still yields one entry afterwards.
    for (std::uint8_t section : {0, 4, 20, 21}) {
        add(problems, section, "HKEY_CURRENT_USER\\X", "v", "d");
        CollectSectionProblems(section, problems, ScanLog(), nullptr, display);
    }
    EXPECT_TRUE(display.empty());
    CollectSectionProblems(9, problems, ScanLog(), nullptr, display);
    EXPECT_EQ(display.size(), 1u);
}

} // namespace
} // namespace lx::scan
