#include "Common/StatIniText.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

TEST(StatIniText, FindsKeysOnlyInTheirSectionIgnoringCase) {
    const auto ini = StatIniText::Parse("[Other]\r\n"
                                        "COUNT=1\r\n"
                                        "[lumivex_main_section]\r\n"
                                        "  count =  7 \r\n"
                                        "; COUNT=9\r\n"
                                        "Next=x=y\n");
    EXPECT_EQ(ini.Find("LUMIVEX_MAIN_SECTION", "COUNT"), "  7 ");
    EXPECT_EQ(ini.Find("LUMIVEX_MAIN_SECTION", "NEXT"), "x=y");
    EXPECT_EQ(ini.Find("Other", "count"), "1");
    EXPECT_FALSE(ini.Find("Other", "NEXT").has_value());
    EXPECT_FALSE(ini.Find("Missing", "COUNT").has_value());
}

TEST(StatIniText, KeysBeforeAnySectionBelongToNone) {
    const auto ini = StatIniText::Parse("KEY=1\n[S]\nOTHER=2\n");
    EXPECT_FALSE(ini.Find("", "KEY").has_value());
    EXPECT_FALSE(ini.Find("S", "KEY").has_value());
}

TEST(StatIniText, SetReplacesAddsAndCreatesWithoutDisturbingOtherLines) {
    auto ini = StatIniText::Parse("; kept comment\r\n"
                                  "[A]\r\n"
                                  "X=1\r\n"
                                  "garbage line\r\n"
                                  "\r\n"
                                  "[B]\r\n"
                                  "Y=2\r\n");
    ini.Set("a", "x", "10"); // replaces in place
    ini.Set("A", "Z", "3");  // joins section A before its blank gap
    ini.Set("C", "W", "4");  // new section at the end
    EXPECT_EQ(ini.Serialize(), "; kept comment\r\n"
                               "[A]\r\n"
                               "x=10\r\n"
                               "garbage line\r\n"
                               "Z=3\r\n"
                               "\r\n"
                               "[B]\r\n"
                               "Y=2\r\n"
                               "\r\n"
                               "[C]\r\n"
                               "W=4\r\n");
}

TEST(StatIniText, SetOnEmptyTextCreatesSection) {
    auto ini = StatIniText::Parse("");
    ini.Set("S", "K", "v");
    EXPECT_EQ(ini.Serialize(), "[S]\r\nK=v\r\n");
}

TEST(StatIniText, ValueWithLineBreaksCannotInjectLines) {
    auto ini = StatIniText::Parse("");
    ini.Set("S", "K", "a\r\n[S]\nK=evil");
    const auto text = ini.Serialize();
    EXPECT_EQ(text, "[S]\r\nK=a  [S] K=evil\r\n");
    EXPECT_EQ(StatIniText::Parse(text).Find("S", "K"), "a  [S] K=evil");
}

TEST(StatIniText, GarbledTextNeverBreaksLookupOrUpdate) {
    std::string garbled;
    for (int i = 0; i < 4096; ++i)
        garbled.push_back(static_cast<char>((i * 7919) % 256));
    garbled += std::string(300000, '[') + "\n" + std::string(200000, '=') + "\n[S";
    auto ini = StatIniText::Parse(garbled);
    EXPECT_FALSE(ini.Find("S", "K").has_value());
    ini.Set("S", "K", "1");
    EXPECT_EQ(StatIniText::Parse(ini.Serialize()).Find("S", "K"), "1");
}

TEST(StatTrimValue, TrimsBlanksThenOnePairOfQuotes) {
    const struct {
        const char* raw;
        const char* read;
    } cases[] = {
        {"  42  ", "42"},
        {"'12/25/2012 10:05'", "12/25/2012 10:05"},
        {" \"quoted\"\t", "quoted"},
        {"''inner''", "'inner'"},
        {"'mismatched\"", "'mismatched\""},
        {"'", "'"},
        {"\"\"", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StatTrimValue(c.raw), c.read) << c.raw;
}

} // namespace
} // namespace lx::common
