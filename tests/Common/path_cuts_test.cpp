#include "Common/PathCuts.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace lx::common {
namespace {

struct CutCase {
    const char* step;
    std::function<std::string(std::string_view)> fn;
    std::string in;
    std::string out;
};

TEST(PathCuts, CutStepsKeepTheTextBeforeTheirMark) {
    const CutCase cases[] = {
        {"switch", SwitchCut, "C:\\a.exe /s", "C:\\a.exe"},
        {"switch", SwitchCut, "C:\\a.exe/s", "C:\\a.ex"}, // the character before "/" goes too
        {"switch", SwitchCut, "/s", ""},
        {"switch", SwitchCut, "a/s", ""},
        {"switch", SwitchCut, "ab/s", "a"},
        {"switch", SwitchCut, "C:\\a.exe", "C:\\a.exe"},
        {"switch", SwitchCut, "", ""},
        {"quote", QuoteCut, "C:\\a b.exe\" -x", "C:\\a b.exe"},
        {"quote", QuoteCut, "\"C:\\a.exe\"", "\"C:\\a.exe\""}, // a leading quote is kept
        {"quote", QuoteCut, "C:\\a.exe", "C:\\a.exe"},
        {"caret", CaretCut, "C:\\a.exe^1", "C:\\a.exe"},
        {"caret", CaretCut, "^C:\\a.exe", "^C:\\a.exe"},
        {"comma", CommaCut, "C:\\a.dll,1", "C:\\a.dll"},
        {"comma", CommaCut, ",1", ",1"},
        {"comma", CommaCut, "x,y,z", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.fn(c.in), c.out) << c.step << " cut of [" << c.in << "]";
}

TEST(PathCuts, CleanPathLeavesTheBarePath) {
    const std::pair<std::string, std::string> cases[] = {
        {"\"C:\\Program Files\\a.exe\"", "C:\\Program Files\\a.exe"},
        {"\"C:\\a.exe", "C:\\a.exe"},
        {"C:\\a.exe\"", "C:\\a.exe"},
        // Preceded by other text and ";", followed by ";".
        {"x;C:\\a.exe;", "C:\\a.exe"},
        {"x;y;C:\\a.exe", "C:\\a.exe"},
        {"x;y;z;C:\\a.exe", "z;C:\\a.exe"}, // two cuts only
        {"C:\\a.exe;", "C:\\a.exe"},
        {"x;C:\\a.exe;y", "y"},
        {"*.txt;C:\\a", "C:\\a"},
        {"C:\\dir\\*.dll", ".dll"},
        {"C:\\a.exe /s", "C:\\a.exe"},
        {"C:\\a.dll[3]", "C:\\a.dll"},
        {"[3]", ""},
        {"\"C:\\a.exe\" /x;C:\\b.dll[2] /y", "C:\\b.dll"},
        {"", ""},
        {"\"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(CleanPath(in), out) << "CleanPath of [" << in << "]";
}

TEST(PathCuts, LastKeyName) {
    EXPECT_EQ(LastKeyName("CLSID\\{1}\\HELPDIR"), "HELPDIR");
    EXPECT_EQ(LastKeyName("HELPDIR"), "HELPDIR");
    EXPECT_EQ(LastKeyName("a\\"), "");
    EXPECT_EQ(LastKeyName(""), "");
}

} // namespace
} // namespace lx::common
