#include "Common/SharedText.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

TEST(ExtractField, FieldsByIndexAndDelimiter) {
    const struct {
        const char* text;
        int index;
        const char* delimiter;
        const char* field;
    } cases[] = {
        {"a,,b", 0, ",", "a"},
        {"a,,b", 1, ",", ""},
        {"a,,b", 2, ",", "b"},
        {"a,,b", 3, ",", ""},
        {",a", 0, ",", ""},
        {"a,", 1, ",", ""}, // the text ends right after the delimiter
        {"a,b", -1, ",", ""},
        {"", 0, ",", ""},
        {"abc", 0, ",", "abc"},
        {"one::two::three", 1, "::", "two"},
        {"one::two::three", 2, "::", "three"},
        {"one::::three", 1, "::", ""},
        {"xABy", 1, "ab", ""}, // the delimiter search is exact...
        {"xABy", 0, "ab", "xABy"},
        {"x|AB|aby", 1, "|AB", ""}, // ...but a field beginning with it, in any case, is empty
        {"x|ABzy|ABw", 1, "|AB", "zy"},
        {"a,b", 0, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtractField(c.text, c.index, c.delimiter), c.field)
            << '"' << c.text << "\" " << c.index << " \"" << c.delimiter << '"';
}

TEST(GroupThousands, CommasFromTheRight) {
    const struct {
        const char* digits;
        const char* grouped;
    } cases[] = {
        {"", ""},
        {"7", "7"},
        {"123", "123"},
        {"1234", "1,234"},
        {"123456", "123,456"},
        {"1234567", "1,234,567"},
        {"-123", "-123"},
        {"-1234", "-1,234"},
        {"-123456", "-123,456"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupThousands(c.digits), c.grouped) << c.digits;
}

TEST(DigitsValue, KeepsOnlyMinusAndDigits) {
    const struct {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"1,234", 1234},
        {"12 errors", 12},
        {"-5 MB", -5},
        {"none", 0},
        {"", 0},
        {"1-2", 0},
        {"--3", 0},
        {"9", 9},
        {"10", 10},
        {"4,294,967,296", 4294967296},
        {"99999999999999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DigitsValue(c.text), c.value) << c.text;
}

TEST(RemoveChar, RemovesEveryOccurrence) {
    EXPECT_EQ(RemoveChar(R"("C:\Program Files\App\app.exe" /run)", '"'),
              R"(C:\Program Files\App\app.exe /run)");
    EXPECT_EQ(RemoveChar("\"\"\"\"\"x\"", '"'), "x");
    EXPECT_EQ(RemoveChar("aaaa", 'a'), "");
    EXPECT_EQ(RemoveChar("", 'a'), "");
}

TEST(ListContains, IgnoresCase) {
    const std::vector<std::string> list = {"C:\\", "D:\\Data", "hkey_local_machine\\SOFTWARE"};
    EXPECT_TRUE(ListContains(list, "d:\\data"));
    EXPECT_TRUE(ListContains(list, "HKEY_LOCAL_MACHINE\\software"));
    EXPECT_FALSE(ListContains(list, "D:\\Data\\"));
    EXPECT_FALSE(ListContains({}, ""));
}

TEST(SplitTextLines, AnyLineEnd) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(SplitTextLines("a\r\nb\nc\rd"), (Lines{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitTextLines("a\r\n\r\n"), (Lines{"a", ""}));
    EXPECT_EQ(SplitTextLines(""), Lines{});
    EXPECT_EQ(SplitTextLines("\n"), Lines{""});
}

} // namespace
} // namespace lx::common
