#include "Common/CommaText.h"
#include "shell/CommaList.h"
#include "shell/DriveRows.h"
#include "shell/ExclusionList.h"

#include <gtest/gtest.h>

namespace lx::shell {
namespace {

TEST(ExclusionEntry, IsCleanedAndCheckedBeforeItJoinsTheList) {
    const std::vector<std::string> list = {"C:\\Program Files\\App", "D:\\"};
    struct Case {
        ExclusionKind kind;
        const char* typed;
        const char* cleaned;
        EntryCheck check;
    };
    const Case cases[] = {
        {ExclusionKind::Folder, "  C:\\Data\t", "C:\\Data", EntryCheck::Ok},
        {ExclusionKind::Folder, " \t ", "", EntryCheck::Empty},
        {ExclusionKind::Folder, "c:\\PROGRAM FILES\\app", "c:\\PROGRAM FILES\\app",
         EntryCheck::Duplicate},
        {ExclusionKind::Drive, "e", "E:\\", EntryCheck::Ok},
        {ExclusionKind::Drive, "e:", "E:\\", EntryCheck::Ok},
        {ExclusionKind::Drive, "d:\\", "D:\\", EntryCheck::Duplicate},
        {ExclusionKind::Drive, "Data", "Data", EntryCheck::NotADrive},
        {ExclusionKind::Key, "HKCU\\Software\\A B", "HKCU\\Software\\A B", EntryCheck::Ok},
    };
    for (const Case& c : cases) {
        const std::string cleaned = CleanExclusionEntry(c.kind, c.typed);
        EXPECT_EQ(cleaned, c.cleaned) << c.typed;
        EXPECT_EQ(CheckNewEntry(c.kind, list, cleaned), c.check) << c.typed;
    }
}

// The lists are written so that a reader that splits at blanks and commas and one that splits
// at commas only both get every entry back whole.
TEST(ExclusionEntry, WrittenListsReadBackWhole) {
    const std::vector<std::string> entries = {"C:\\Program Files\\X", "D:\\a,b", "E:\\q\"x",
                                              "F:\\plain"};
    const std::string text = CommaListText(entries);
    EXPECT_EQ(text, "\"C:\\Program Files\\X\",\"D:\\a,b\",\"E:\\q\"\"x\",F:\\plain");
    EXPECT_EQ(common::SplitCommaText(text), entries);
}

TEST(DriveRows, SizesAreMegabytesWithTwoDecimals) {
    const std::pair<unsigned long long, const char*> cases[] = {
        {0, "0.00 MB"},
        {1048576, "1.00 MB"},
        {1048575, "1.00 MB"},
        {5242, "0.00 MB"},
        {1234567890123ULL, "1,177,375.69 MB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(MegabyteText(bytes), text) << bytes;
}

} // namespace
} // namespace lx::shell
