#include "Common/ResultTable.h"
#include "Common/ResultTableFileName.h"
#include "shared_temp_dir.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

using testing::ReadBytes;
using testing::SharedTempDir;

constexpr const char* kHeader = "CHECKED,TITLE,DESCRIPTION,IMAGE,ERROR_REASON,TYPE_OF_FIX,"
                                "SCAN_CONTROLS,SECTION,VALUE_NAME,VALUE,FILE_NAME,"
                                "UNINST_REG_PATH,FULLPATH";

TEST(ResultColumns, DefinitionsGiveKindsAndLimits) {
    const auto columns = ParseResultColumns(kResultColumnDefinitions);
    ASSERT_EQ(columns.size(), 13u);
    EXPECT_EQ(columns[0].Kind, ResultColumnKind::Boolean);
    EXPECT_EQ(columns[2].Name, "DESCRIPTION");
    EXPECT_EQ(columns[2].Kind, ResultColumnKind::Text);
    EXPECT_EQ(columns[2].MaxLength, 10000u);
    EXPECT_EQ(columns[6].Kind, ResultColumnKind::Integer);
    EXPECT_EQ(FindResultColumn(columns, "scan_controls"), 6u);
    EXPECT_FALSE(FindResultColumn(columns, "NOPE").has_value());
}

TEST(ResultColumns, GarbledDefinitionsStillParse) {
    const auto columns = ParseResultColumns(",:!,A,B:$,C:$x,D:?,E:$5,,");
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_EQ(columns[0].Name, "A");
    EXPECT_EQ(columns[0].Kind, ResultColumnKind::Text);
    EXPECT_EQ(columns[4].MaxLength, 5u);
    EXPECT_TRUE(ParseResultColumns("").empty());
}

TEST(ResultText, QuotingOnlyWhenNeeded) {
    const struct {
        const char* text;
        const char* field;
    } cases[] = {
        {R"(HKEY_LOCAL_MACHINE\SOFTWARE\App)", R"(HKEY_LOCAL_MACHINE\SOFTWARE\App)"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", R"("two\r\nlines")"},
        {R"(C:\new,dir)", R"("C:\new,dir")"}, // no line break: backslash as is
        {"C:\\new\nx", R"("C:\\new\nx")"},    // line break: backslash doubled
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeResultText(c.text), c.field) << c.text;
}

TEST(ResultDescriptionText, FileNameWhenDataHasADot) {
    EXPECT_EQ(ResultDescription(R"(HKEY_CURRENT_USER\Software\A)", "Path", R"(C:\A\a.exe)"),
              R"(HKEY_CURRENT_USER\Software\A Value: Path File Name: C:\A\a.exe)");
    EXPECT_EQ(ResultDescription(R"(HKEY_CURRENT_USER\Software\A)", "", R"(C:\A\Data)"),
              R"(HKEY_CURRENT_USER\Software\A Value: Default Directory: C:\A\Data)");
}

TEST(ResultTable, SavesHeaderAndRowsAsTheScanSessionFillsThem) {
    SharedTempDir dir;
    ResultTable table;
    table.Reset(dir / "LXSO_2024115_103015.csv");
    EXPECT_FALSE(table.AnyCheckedRow());
    table.AppendRow({true, 8, R"(HKEY_LOCAL_MACHINE\Software\Run)", "Tool", R"(C:\Old\tool.exe)"});
    table.AppendRow({false, 13, R"(HKEY_CLASSES_ROOT\.abc)", "", ""});
    EXPECT_TRUE(table.AnyCheckedRow());
    ASSERT_TRUE(table.Save());

    EXPECT_EQ(
        ReadBytes(dir / "LXSO_2024115_103015.csv"),
        std::string(kHeader) + "\r\n" +
            R"(0,The program specified does not exist,HKEY_LOCAL_MACHINE\Software\Run Value: Tool File Name: C:\Old\tool.exe,1,,,8,,,,,,HKEY_LOCAL_MACHINE\Software\Run)"
            "\r\n"
            R"(1,"The file extension ""open with"" list is empty",HKEY_CLASSES_ROOT\.abc Value: Default Directory: ,1,,,13,,,,,,HKEY_CLASSES_ROOT\.abc)"
            "\r\n");
}

TEST(ResultTable, ResetStartsAnEmptyTableOnANewPath) {
    SharedTempDir dir;
    ResultTable table;
    EXPECT_FALSE(table.Save()); // no path yet
    table.Reset(dir / "first.csv");
    table.AppendRow({false, 1, "K", "V", "D"});
    table.Reset(dir / "second.csv");
    EXPECT_EQ(table.RowCount(), 0u);
    EXPECT_FALSE(table.AnyCheckedRow());
    ASSERT_TRUE(table.Save());
    EXPECT_EQ(ReadBytes(dir / "second.csv"), std::string(kHeader) + "\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "first.csv"));
}

TEST(ResultTable, TextAndLineLimitsDropTheRest) {
    ResultTable table;
    const std::string longKey(12000, 'k');
    table.AppendRow({false, 3, longKey, "V", "x.dll"});
    EXPECT_EQ(table.Value(0, "FULLPATH").size(), 10000u);
    EXPECT_EQ(table.Value(0, "description").size(), 10000u);
    const std::string line = table.RowLine(0);
    EXPECT_EQ(line.size(), kResultLineLimit);
    EXPECT_EQ(line.substr(0, 2), "1,");
}

TEST(ResultTable, FailedSaveReportsIt) {
    SharedTempDir dir;
    ResultTable table;
    table.Reset(dir / "missing-folder" / "x.csv");
    table.AppendRow({false, 1, "K", "V", "D"});
    EXPECT_FALSE(table.Save());
}

TEST(ResultFileName, NumbersWithoutLeadingZeros) {
    const LocalTime t = MakeLocalTime({2024, 1, 5, 9, 3, 7});
    EXPECT_EQ(ResultFileName(t), "LXSO_202415_937.csv");
    EXPECT_EQ(ResultFileName(MakeLocalTime({2012, 12, 25, 23, 59, 59})),
              "LXSO_20121225_235959.csv");
}

TEST(ResultFileName, CollidingNamesNeverReplaceAnEarlierResult) {
    SharedTempDir dir;
    // 01:15:03 and 11:05:03 on the same day give the same name.
    const LocalTime early = MakeLocalTime({2024, 3, 5, 1, 15, 3});
    const LocalTime late = MakeLocalTime({2024, 3, 5, 11, 5, 3});
    ASSERT_EQ(ResultFileName(early), ResultFileName(late));

    const auto first = NewResultFilePath(dir.Path(), early);
    EXPECT_EQ(first.filename(), "LXSO_202435_1153.csv");
    testing::WriteBytes(first, "earlier");
    const auto second = NewResultFilePath(dir.Path(), late);
    EXPECT_EQ(second.filename(), "LXSO_202435_1153_2.csv");
    testing::WriteBytes(second, "later");
    EXPECT_EQ(NewResultFilePath(dir.Path(), late).filename(), "LXSO_202435_1153_3.csv");
}

} // namespace
} // namespace lx::common
