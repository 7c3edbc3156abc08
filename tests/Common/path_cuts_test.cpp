#include "Common/PathCuts.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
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
        {"switch", SwitchCut, "C:\\a.exe\t/s", "C:\\a.exe"},
        {"switch", SwitchCut, "/s", ""},
        {"switch", SwitchCut, " /s", ""},
        // A "/" that follows no blank separates folders.
        {"switch", SwitchCut, "C:\\Demo Suite/suite.exe", "C:\\Demo Suite/suite.exe"},
        {"switch", SwitchCut, "C:\\Demo Suite/suite.exe /s", "C:\\Demo Suite/suite.exe"},
        {"switch", SwitchCut, "a/s", "a/s"},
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

TEST(PathCuts, RundllLinesNameTheLibraryTheyLoad) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"C:\\windows\\system32\\rundll32.exe C:\\Gone\\x.dll,Entry", "C:\\Gone\\x.dll"},
        {"rundll32 \"C:\\Program Files\\A B\\x.dll\",Entry 1", "C:\\Program Files\\A B\\x.dll"},
        {"\"C:\\windows\\system32\\RUNDLL32.EXE\" C:\\Program Files\\A\\x.dll,Entry",
         "C:\\Program Files\\A\\x.dll"},
        // As the value reader leaves it: the leading quote gone, the closing one kept.
        {"C:\\windows\\system32\\rundll32.exe\" C:\\x.dll,E", "C:\\x.dll"},
        {"rundll32.exe shell32.dll,Control_RunDLL", "shell32.dll"},
        {"rundll32.exe", std::nullopt},
        {"C:\\windows\\notrundll32.exe C:\\x.dll,E", std::nullopt},
        {"C:\\Program Files\\App\\app.exe C:\\x.dll,E", std::nullopt},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(RundllLibrary(in), out) << in;

    const std::pair<std::string, std::string> cut[] = {
        {"C:\\windows\\system32\\rundll32.exe \"C:\\Gone\\x.dll\",Entry", "C:\\Gone\\x.dll"},
        // A library without a drive leaves the line to the usual cuts.
        {"C:\\windows\\system32\\rundll32.exe shell32.dll,Control_RunDLL",
         "C:\\windows\\system32\\rundll32.exe shell32.dll,Control_RunDLL"},
        {"C:\\a.exe \"x\" /s^1", "C:\\a.exe "},
    };
    for (auto [in, out] : cut) {
        CutArgumentsInPlace(in);
        EXPECT_EQ(in, out);
    }
}

TEST(PathCuts, LastKeyName) {
    EXPECT_EQ(LastKeyName("CLSID\\{1}\\HELPDIR"), "HELPDIR");
    EXPECT_EQ(LastKeyName("HELPDIR"), "HELPDIR");
    EXPECT_EQ(LastKeyName("a\\"), "");
    EXPECT_EQ(LastKeyName(""), "");
}

} // namespace
} // namespace lx::common
