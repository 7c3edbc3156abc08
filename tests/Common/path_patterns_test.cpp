#include "Common/PathPatterns.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace lx::common {
namespace {

struct PatternCase {
    const char* name;
    const PathPattern& (*pattern)();
    std::string text;
    bool found;
    std::string match; // group 0
};

TEST(PathPatterns, SearchFindsTheLeftmostMatchInItsBacktrackingOrder) {
    const PatternCase cases[] = {
        // P1 anchored: the whole text, line breaks included.
        {"P1", PatternP1, "C:\\Windows\\a.exe /s", true, "C:\\Windows\\a.exe /s"},
        {"P1", PatternP1, "z:\\a\r\nb", true, "z:\\a\r\nb"},
        {"P1", PatternP1, "A:\\setup.exe", false, ""},
        {"P1", PatternP1, "B:\\setup.exe", false, ""},
        {"P1", PatternP1, "\\\\server\\share\\a.exe", false, ""},
        {"P1", PatternP1, " C:\\a.exe", false, ""},
        {"P1", PatternP1, "C:a.exe", false, ""},
        {"P1 unanchored", PatternP1Unanchored, "rundll32 A:\\x D:\\y.dll", true, "D:\\y.dll"},
        {"P1 upper", PatternP1Upper, "c:\\a.txt", false, ""},
        {"P1 upper", PatternP1Upper, "c:\\a;D:\\b.txt", true, "D:\\b.txt"},
        {"P1 exe", PatternP1Exe, "x C:\\a.exe /p C:\\b.exe -q", true, "C:\\a.exe /p C:\\b.exe"},
        {"P1 exe", PatternP1Exe, "C:\\a.EXE", false, ""},
        // P2: a program path with blanks followed by a switch.
        {"P2", PatternP2, "C:\\Program Files\\App\\app.exe /s", true,
         "C:\\Program Files\\App\\app.exe"},
        {"P2", PatternP2, "C:\\Program Files\\App\\app.exe -x", true,
         "C:\\Program Files\\App\\app.exe"},
        {"P2", PatternP2, "\"C:\\a.exe\",1", true, "C:\\a.exe"},
        {"P2", PatternP2, "C:\\dir.v2\\file.txt", true, "C:\\dir.v2\\file.txt"},
        {"P2", PatternP2, "C:\\a.dl", false, ""},
        {"P2", PatternP2, "C:\\a.html", true, "C:\\a.html"},
        {"P2", PatternP2, "C:\\{x}+(y)#[1]~!\\a_b.ini", true, "C:\\{x}+(y)#[1]~!\\a_b.ini"},
        {"P2", PatternP2, "C:\\a\tb\fc.dat", true, "C:\\a\tb\fc.dat"},
        {"P2", PatternP2, "C:\\a\vb.dat", false, ""}, // vertical tab is not white space here
        {"P2", PatternP2, "C:\\a$b.dat", false, ""},
        {"P2 anchored", PatternP2Anchored, "x C:\\a.exe", false, ""},
        {"P2 anchored", PatternP2Anchored, "C:\\a.exe x", true, "C:\\a.exe"},
        // P3: no dots in the run, short extensions, dotted suffixes.
        {"P3", PatternP3, "C:\\dir.v2\\file.txt", true, "C:\\dir.v2"},
        {"P3", PatternP3, "C:\\a.b", true, "C:\\a.b"},
        {"P3", PatternP3, "C:\\a.tar.gz,0", true, "C:\\a.tar.gz"},
        {"P3", PatternP3, "C:\\a-1.2_b x", true, "C:\\a-1.2_b"},
        {"P3", PatternP3, "C:\\noext", false, ""},
        {"P3 anchored", PatternP3Anchored, " C:\\a.b", false, ""},
        // P4: from the drive to the end of the text.
        {"P4", PatternP4, "Open the file C:\\Docs\\a b.txt now", true, "C:\\Docs\\a b.txt now"},
        {"P4", PatternP4, "C:\\a;\"", true, "C:\\a;\""},
        // P5 and P6: lazily up to the first delimiter, delimiter included.
        {"P5", PatternP5, "x C:\\a.exe,1", true, "C:\\a.exe,"},
        {"P5", PatternP5, "C:\\a b:c", true, "C:\\a b:"},
        {"P5", PatternP5, "C:\\a b", false, ""},
        {"P6", PatternP6, "C:\\Program Files\\a.exe /s", true, "C:\\Program "},
        {"P6", PatternP6, "C:\\a\vb;", true, "C:\\a\vb;"},
        {"P6", PatternP6, "C:\\a\nb", true, "C:\\a\n"},
        // PK: up to the last "}" that has a "{" before it.
        {"PK", PatternPK, "CLSID\\{00-11}\\InprocServer32", true, "CLSID\\{00-11}"},
        {"PK", PatternPK, "A\\{x}\\b\\{y}\\c", true, "A\\{x}\\b\\{y}"},
        {"PK", PatternPK, "A\\{x}\\b}\\c", true, "A\\{x}\\b}"},
        {"PK", PatternPK, "a}b{c", false, ""},
        {"PK", PatternPK, "TypeLib\\x", false, ""},
    };
    for (const auto& c : cases) {
        const PathMatch m = c.pattern().Search(c.text);
        EXPECT_EQ(m.Found(), c.found) << c.name << " on [" << c.text << "]";
        EXPECT_EQ(m.Group(0), c.match) << c.name << " on [" << c.text << "]";
    }
}

TEST(PathPatterns, GroupsOfTheDelimiterAndConfigurationPatterns) {
    struct GroupCase {
        const char* name;
        const PathPattern& (*pattern)();
        std::string text;
        std::string g1, g2;
    };
    const GroupCase cases[] = {
        {"P5", PatternP5, "C:\\a.exe,1", "C:\\a.exe", ","},
        {"P6", PatternP6, "C:\\a.exe\t", "C:\\a.exe", "\t"},
        {"P4", PatternP4, "C:\\a b", "", ""},
        // The entry name is the run of letters c..z right before "=".
        {"config", PatternConfigLine, "device=C:\\WINDOWS\\himem.sys", "device",
         "C:\\WINDOWS\\himem.sys"},
        {"config", PatternConfigLine, "wallpaper=C:\\b.bmp", "per", "C:\\b.bmp"},
        {"config", PatternConfigLine, "ab=C:\\x.txt", "", "C:\\x.txt"},
        {"config", PatternConfigLine, "shell=C:\\dir.v2\\x.exe", "shell", "C:\\dir.v2"},
        {"config", PatternConfigLine, "run=C:\\noext", "", ""},
        {"config any", PatternConfigLineAny, "run=C:\\noext x", "run", "C:\\noext x"},
        {"config any", PatternConfigLineAny, "[boot]", "", ""},
    };
    for (const auto& c : cases) {
        const PathMatch m = c.pattern().Search(c.text);
        EXPECT_EQ(m.Group(1), c.g1) << c.name << " on [" << c.text << "]";
        EXPECT_EQ(m.Group(2), c.g2) << c.name << " on [" << c.text << "]";
    }
}

TEST(PathPattern, GroupsThatTookNoPartReadEmpty) {
    const PathPattern p("(a)|(b)(c)?");
    const PathMatch m = p.Search("xb");
    ASSERT_TRUE(m.Found());
    EXPECT_EQ(m.Offset(), 1u);
    EXPECT_EQ(m.Group(0), "b");
    EXPECT_EQ(m.Group(1), "");
    EXPECT_EQ(m.Group(2), "b");
    EXPECT_EQ(m.Group(3), "");
    EXPECT_EQ(m.Group(9), "");
    EXPECT_THROW(PathPattern("(unclosed"), std::invalid_argument);
}

TEST(PathPattern, SharedPatternSearchesFromManyThreads) {
    const std::string text = "cmd C:\\Program Files\\App\\app.exe /s";
    std::vector<std::thread> threads;
    std::vector<int> hits(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i)
                hits[t] += PatternP2().Search(text).Group(0) == "C:\\Program Files\\App\\app.exe";
        });
    for (auto& th : threads)
        th.join();
    for (int h : hits)
        EXPECT_EQ(h, 2000);
}

} // namespace
} // namespace lx::common
