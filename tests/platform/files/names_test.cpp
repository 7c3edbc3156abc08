#include "platform/files/ShortName.h"
#include "platform/files/Wildcard.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lx::platform {
namespace {

TEST(ShortNames, GeneratedLikeWindowsCountingInNameOrder) {
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> shorts;
    };
    const Case cases[] = {
        {{"ProgramData", "Program Files (x86)", "Program Files"},
         {"PROGRA~3", "PROGRA~2", "PROGRA~1"}},
        {{"Windows", "boot.ini", "AUTOEXEC.BAT"}, {"WINDOWS", "BOOT.INI", "AUTOEXEC.BAT"}},
        {{"My Documents.html"}, {"MYDOCU~1.HTM"}},
        {{"a+b=c[1].txt"}, {"A_B_C_~1.TXT"}},
        {{".bashrc"}, {"BASHRC~1"}},
        {{"archive.tar.gz"}, {"ARCHIV~1.GZ"}},
        {{"two.dots.txt", "lower.TXT1"}, {"TWODOT~1.TXT", "LOWER~1.TXT"}},
        // A real 8.3 name is never handed out a second time.
        {{"PROGRA~1", "Program Files"}, {"PROGRA~1", "PROGRA~2"}},
        {{"Résumé.doc"}, {"R_SUM_~1.DOC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.names.front());
        EXPECT_EQ(makeShortNames(c.names), c.shorts);
    }
}

TEST(ShortNames, NumbersPastNineShortenTheBase) {
    std::vector<std::string> names;
    for (int i = 1; i <= 11; ++i)
        names.push_back("Long name " + std::string(i < 10 ? "0" : "") + std::to_string(i));
    const auto shorts = makeShortNames(names);
    EXPECT_EQ(shorts[0], "LONGNA~1");
    EXPECT_EQ(shorts[8], "LONGNA~9");
    EXPECT_EQ(shorts[9], "LONGN~10");
    EXPECT_EQ(shorts[10], "LONGN~11");
}

TEST(ShortNames, ValidEightDotThree) {
    for (const char* valid : {"WINDOWS", "windows", "a.b", "12345678.123", "~$X.TMP"})
        EXPECT_TRUE(isShortNameValid(valid)) << valid;
    for (const char* invalid :
         {"123456789", "a.1234", "a b", "a.b.c", ".bashrc", "a+b", "a.", "Résumé", ""})
        EXPECT_FALSE(isShortNameValid(invalid)) << invalid;
}

TEST(Wildcards, WindowsMatchingRules) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {
        {"*", "anything.txt", true},
        {"*", ".", true},
        {"*.*", "noext", true},
        {"*.*", "a.b.c", true},
        {"*.txt", "A.TXT", true},
        {"*.txt", "a.txt.bak", false},
        {"*.txt", "txt", false},
        {"*.", "noext", true},
        {"*.", "has.ext", false},
        {"name.*", "name", true},
        {"name.*", "name.doc", true},
        {"name.*", "names.doc", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "a.c", false},
        {"ab?", "ab", true},          // '?' takes nothing at the end of the name
        {"ab??.txt", "ab.txt", true}, // ... and nothing before a dot
        {"ab?.txt", "abcd.txt", false},
        {"???", "abcd", false},
        {"*.lnk", "Startup.LNK", true},
        {"PROGRA~1", "progra~1", true},
        {"file.", "file", true},
        {"*a*b", "xxaxxb", true},
        {"*a*b", "xxaxxbx", false},
        {"lx*.dat", "lx01.dat", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(Wildcard(c.pattern).matches(c.name), c.match);
    }
}

} // namespace
} // namespace lx::platform
