#include "Common/PathPatterns.h"
#include "Common/scanners/filepath/PathCheck.h"

#include <gtest/gtest.h>
#include <string>

namespace lx::common {
namespace {

using namespace filepath;

TEST(PathCheck, LeadingDrivePathIsWhatTheAnchoredDrivePatternMatches) {
    const std::string texts[] = {
        "C:\\Windows\\a.exe /s",
        "z:\\a\r\nb",
        "c:\\",
        "Z:\\",
        "C:\\\\",
        "A:\\setup.exe",
        "B:\\setup.exe",
        "[:\\x",
        "{:\\x",
        "@:\\x",
        "C:",
        "C:/x",
        "C\\x",
        " C:\\a.exe",
        "\"C:\\a.exe\"",
        "\\\\server\\share",
        "",
        std::string("C:\\a\0b", 6),
        "D:\\\xe9t\xe9\\x.exe",
    };
    for (const std::string& t : texts) {
        const PathMatch m = PatternP1().Search(t);
        const auto path = LeadingDrivePath(t);
        ASSERT_EQ(path.has_value(), m.Found()) << t;
        if (path)
            EXPECT_EQ(*path, m.Group(0)) << t;
    }
}

TEST(PathCheck, ContainsAnyOfLooksForEachCharacter) {
    EXPECT_TRUE(ContainsAnyOf("C:\\a;b", ";*"));
    EXPECT_TRUE(ContainsAnyOf("C:\\*.txt", ";*"));
    EXPECT_FALSE(ContainsAnyOf("C:\\a.txt", ";*"));
    EXPECT_FALSE(ContainsAnyOf("", ";*"));
    EXPECT_FALSE(ContainsAnyOf("abc", ""));
    EXPECT_TRUE(ContainsAnyOf("caf\xe9", "\xe9"));
}

} // namespace
} // namespace lx::common
