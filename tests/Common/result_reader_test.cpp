#include "Common/ResultTable.h"
#include "Common/ResultTableReader.h"
#include "shared_temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace lx::common {
namespace {

using testing::SharedTempDir;
using testing::WriteBytes;
using Lines = std::vector<std::string>;

constexpr const char* kHeader = "CHECKED,TITLE,DESCRIPTION,IMAGE,ERROR_REASON,TYPE_OF_FIX,"
                                "SCAN_CONTROLS,SECTION,VALUE_NAME,VALUE,FILE_NAME,"
                                "UNINST_REG_PATH,FULLPATH";

std::string Row(const std::string& section, const std::string& description) {
    return "1,Title," + description + ",1,,," + section + ",,,,,,K";
}

TEST(ResultReader, FieldsAreTextsBetweenCommasWithoutQuoteHandling) {
    const std::string line = R"(1,T,"a,b",1,,,8)";
    EXPECT_EQ(ResultLineField(line, 0), "1");
    EXPECT_EQ(ResultLineField(line, 2), "\"a");
    EXPECT_EQ(ResultLineField(line, 3), "b\"");
    EXPECT_EQ(ResultLineField(line, 5), "");
    EXPECT_EQ(ResultLineField(line, 7), "8");
    EXPECT_EQ(ResultLineField(line, 8), "");
    EXPECT_EQ(ResultLineField(line, -1), "");
    EXPECT_EQ(ResultLineField("", 0), "");
}

TEST(ResultReader, CountsDistinctSectionDescriptionPairs) {
    EXPECT_EQ(CountResultErrors({kHeader}), 0u);
    EXPECT_EQ(CountResultErrors({}), 0u);
    EXPECT_EQ(CountResultErrors({kHeader, Row("8", "A"), Row("8", "A"), Row("8", "B"),
                                 Row("9", "A"), "short,line"}),
              4u);
}

TEST(ResultReader, GroupsBySectionInOrderOfFirstAppearance) {
    const auto groups =
        GroupResultLines({kHeader, Row("13", "x"), Row("8", "b"), Row("13", "y"), Row("13", "x"),
                          Row("8", "a"), Row("abc", "z"), Row("136", "w"), "garbage"});
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0].Name, "File Extensions");
    EXPECT_EQ(groups[0].Descriptions, (Lines{"x", "y"}));
    EXPECT_EQ(groups[1].Name, "Startup Programs");
    EXPECT_EQ(groups[1].Descriptions, (Lines{"b", "a"}));
    // Not a number: section 0. Only the low 7 bits count: 136 is 8.
    EXPECT_EQ(groups[2].SectionId, 0);
    EXPECT_EQ(groups[2].Name, "Unknown Errors");
    EXPECT_EQ(groups[3].SectionId, 8);
    EXPECT_EQ(groups[3].Field, "136");
    // A line without fields groups under an empty section.
    EXPECT_EQ(groups[4].Field, "");
    EXPECT_EQ(groups[4].Descriptions, Lines{""});
}

TEST(ResultReader, SectionNumbers) {
    const struct {
        const char* field;
        int id;
    } cases[] = {{"8", 8}, {"19", 19}, {"136", 8}, {"127", 127},      {"-1", 127},
                 {"", 0},  {"8x", 0},  {" 8", 0},  {"99999999999", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ResultSectionNumber(c.field), c.id) << c.field;
}

TEST(ResultReader, KeyPathOfADescriptionNode) {
    const struct {
        const char* node;
        const char* key;
    } cases[] = {
        {R"(HKEY_CURRENT_USER\Software\My App Value: Path File Name: C:\a.exe)",
         R"(HKEY_CURRENT_USER\Software\My App)"},
        {R"(HKEY_USERS\S Value: Default Directory: )", R"(HKEY_USERS\S)"},
        {R"(HKEY_USERS\S)", R"(HKEY_USERS\S)"},
        {"Value: x", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResultNodeKeyPath(c.node), c.key) << c.node;
}

TEST(ResultReader, WrittenTableReadsBackAsThePageShowsIt) {
    SharedTempDir dir;
    ResultTable table;
    table.Reset(dir / "LXSO_2024115_1030.csv");
    table.AppendRow({false, 8, R"(HKEY_LOCAL_MACHINE\Software\Run)", "Tool", R"(C:\t.exe)"});
    table.AppendRow({false, 8, R"(HKEY_LOCAL_MACHINE\Software\Run)", "Tool", R"(C:\t.exe)"});
    // A description with a comma is quoted in the file; the page splits it at the comma.
    table.AppendRow({false, 7, R"(HKEY_LOCAL_MACHINE\Software\A,B)", "V", R"(C:\x.dll)"});
    ASSERT_TRUE(table.Save());

    const auto lines = ReadResultLines(table.FilePath());
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(CountResultErrors(*lines), 2u);
    const auto groups = GroupResultLines(*lines);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].Name, "Startup Programs");
    EXPECT_EQ(groups[0].Descriptions,
              Lines{R"(HKEY_LOCAL_MACHINE\Software\Run Value: Tool File Name: C:\t.exe)"});
    EXPECT_EQ(ResultNodeKeyPath(groups[0].Descriptions[0]), R"(HKEY_LOCAL_MACHINE\Software\Run)");
    // The split moves the fields: the section field of that line is no longer 7.
    EXPECT_EQ(groups[1].Descriptions, Lines{R"("HKEY_LOCAL_MACHINE\Software\A)"});
}

TEST(ResultReader, UnreadableFileGivesAnError) {
    SharedTempDir dir;
    std::string error;
    EXPECT_FALSE(ReadResultLines(dir / "gone.csv", &error).has_value());
    EXPECT_NE(error.find("gone.csv"), std::string::npos);
}

TEST(ResultReader, GarbledFilesNeverBreakTheReader) {
    SharedTempDir dir;
    std::string binary;
    for (int i = 0; i < 100000; ++i)
        binary.push_back(static_cast<char>((i * 31) % 256));
    const std::string contents[] = {binary, std::string(1 << 20, ','), std::string(500000, 'x'),
                                    "\r\n\r\n\r\n", ""};
    for (const auto& content : contents) {
        WriteBytes(dir / "g.csv", content);
        const auto lines = ReadResultLines(dir / "g.csv");
        ASSERT_TRUE(lines.has_value());
        const auto groups = GroupResultLines(*lines);
        std::size_t pairs = 0;
        for (const auto& g : groups) {
            pairs += g.Descriptions.size();
            for (const auto& d : g.Descriptions)
                (void)ResultNodeKeyPath(d);
        }
        EXPECT_EQ(CountResultErrors(*lines), pairs);
    }
}

TEST(ResultReader, ListsCsvFilesWithTypeAndErrorCount) {
    SharedTempDir dir;
    WriteBytes(dir / "LXSO_2024115_1030.csv",
               std::string(kHeader) + "\r\n" + Row("8", "a") + "\r\n" + Row("8", "b") + "\r\n");
    WriteBytes(dir / "LX_2024115_1031.csv", std::string(kHeader) + "\r\n");
    WriteBytes(dir / "upper.CSV", "");
    WriteBytes(dir / "note.csvx", "");
    WriteBytes(dir / "backup.bck", "");
    std::filesystem::create_directory(dir / "folder.csv");

    auto entries = ListResultFiles(dir.Path());
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.FileName < b.FileName; });
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].FileName, "LXSO_2024115_1030.csv");
    EXPECT_EQ(entries[0].ProcessType, "Scan Only");
    EXPECT_EQ(entries[0].Errors, 2u);
    EXPECT_EQ(entries[1].FileName, "LX_2024115_1031.csv");
    EXPECT_EQ(entries[1].ProcessType, "Scan and Fix");
    EXPECT_EQ(entries[1].Errors, 0u);

    EXPECT_TRUE(ListResultFiles(dir / "missing").empty());
}

TEST(ResultReader, ProcessTypeLooksForUpperCaseSO) {
    EXPECT_EQ(ResultProcessType("LXSO_1.csv"), "Scan Only");
    EXPECT_EQ(ResultProcessType("mySOfile.csv"), "Scan Only");
    EXPECT_EQ(ResultProcessType("lxso_1.csv"), "Scan and Fix");
}

} // namespace
} // namespace lx::common
