#include "Common/NoCaseText.h"
#include "platform/text/Encoding.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lx::common {
namespace {

TEST(NoCaseText, FindIgnoresTheCaseOfTheText) {
    struct Case {
        std::string text;
        std::string needle; // upper case
        std::size_t from;
        std::size_t at;
    };
    const std::size_t npos = std::string::npos;
    const Case cases[] = {
        {"C:\\LegacyApps\\a.exe", "C:\\LEGACYAPPS", 0, 0},
        {"d:\\x;c:\\legacyapps\\b", "C:\\LEGACYAPPS", 0, 5},
        {"c:\\legacyapp", "C:\\LEGACYAPPS", 0, npos},
        {"HKEY_CURRENT_USER\\Software\\Shell Folders", "SHELL FOLDERS", 0, 27},
        {"shellfolders\\shell  folders", "SHELL FOLDERS", 0, npos},
        {"tool.Exe /s", ".EXE", 0, 4},
        {"a.exe b.EXE", ".EXE", 2, 7},
        {"a.exe", ".EXE", 2, npos},
        // Only letters: the first one is looked for in both cases.
        {"xxRoOtroot", "ROOT", 0, 2},
        {"xxRoOtroot", "ROOT", 3, 6},
        {"rroot", "ROOT", 0, 1},
        // Backslashes only where nothing else could anchor the search.
        {"a\\\\b\\c", "\\C", 0, 4},
        {"}\\Properties", "}\\PROPERTIES", 0, 0},
        {"x}\\Propertie", "}\\PROPERTIES", 0, npos},
        // A lower-case letter in the needle matches nothing, as against an upper-cased copy.
        {"abc", "aBC", 0, npos},
        {"ab:c", "B:c", 0, npos},
        // Bytes above ASCII compare as they are.
        {"caf\xe9 CAF\xc9", "CAF\xc9", 0, 5},
        {"", "", 0, 0},
        {"abc", "", 2, 2},
        {"abc", "", 4, npos},
        {"ab", "ABC", 0, npos},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindNoCase(c.text, c.needle, c.from), c.at) << c.text << " / " << c.needle;
        if (c.from == 0) {
            EXPECT_EQ(ContainsNoCase(c.text, c.needle), c.at != npos) << c.text;
        }
    }
}

TEST(NoCaseText, FindAgreesWithSearchingAnUpperCasedCopy) {
    const std::vector<std::string> texts = {
        "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
        "c:\\program files\\legacyapps\\tool.exe /run:c:\\LegacyApps",
        "%SystemRoot%\\system32\\shell32.dll,-1",
        "aAaAaAa:aA\\a.A",
    };
    const std::vector<std::string> needles = {"A",  "AA",     "A:",         "\\A",   ":A\\",
                                              ".A", "FONTS",  "WINDOWS NT", "C:\\L", "%S",
                                              "-1", "SHELL3", "AAAAAAA:"};
    for (const std::string& t : texts) {
        const std::string upper = text::asciiUpper(t);
        for (const std::string& n : needles)
            for (std::size_t from = 0; from <= t.size(); from += 3)
                EXPECT_EQ(FindNoCase(t, n, from), upper.find(n, from))
                    << t << " / " << n << " from " << from;
    }
}

TEST(NoCaseText, EqualsUpperComparesWholeTexts) {
    EXPECT_TRUE(EqualsUpper("MRUList", "MRULIST"));
    EXPECT_TRUE(EqualsUpper("mrulist", "MRULIST"));
    EXPECT_FALSE(EqualsUpper("MRUList1", "MRULIST"));
    EXPECT_FALSE(EqualsUpper("MRUList", "MRULIS"));
    EXPECT_FALSE(EqualsUpper("path", "path")); // the second text is meant upper case
    EXPECT_TRUE(EqualsUpper("", ""));
}

} // namespace
} // namespace lx::common
