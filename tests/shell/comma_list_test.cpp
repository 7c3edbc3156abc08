#include "shell/CommaList.h"

#include <gtest/gtest.h>

namespace lx::shell {
namespace {

using Items = std::vector<std::string>;

TEST(CommaList, WrittenTextsAndTheirReadBack) {
    const struct {
        Items items;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{""}, R"("")"},
        {{"C:\\"}, R"(C:\)"},
        {{"C:\\", "D:\\"}, R"(C:\,D:\)"},
        {{"C:\\Program Files\\X"}, R"("C:\Program Files\X")"},
        {{"a,b", "c"}, R"("a,b",c)"},
        {{"say \"hi\""}, R"("say ""hi""")"},
        {{"tab\there"}, "\"tab\there\""},
        {{"a", ""}, "a,"},
        {{"", "a"}, ",a"},
        {{"", ""}, ","},
        {{"a", "", "b"}, "a,,b"},
        {{"Registry Integrity", "Windows Fonts"}, R"("Registry Integrity","Windows Fonts")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommaListText(c.items), c.text);
        EXPECT_EQ(CommaListItems(c.text), c.items) << c.text;
    }
}

TEST(CommaList, ReadsTextsWrittenByHand) {
    const struct {
        const char* text;
        Items items;
    } cases[] = {
        {"  a , b", {"a", "b"}},
        {"a b", {"a", "b"}}, // an unquoted item never holds a blank
        {"a,\t\"b c\" ,d", {"a", "b c", "d"}},
        {"\"open", {"open"}}, // a quote that never closes runs to the end
        {"\"x\"y", {"x", "y"}},
        {"   ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommaListItems(c.text), c.items) << c.text;
}

TEST(CommaList, ReadingStopsAtAZeroCharacter) {
    EXPECT_EQ(CommaListItems(std::string_view("a,b\0c d", 7)), (Items{"a", "b"}));
}

} // namespace
} // namespace lx::shell
