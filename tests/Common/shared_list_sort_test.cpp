#include "Common/SharedListSort.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace lx::common {
namespace {

TEST(ListSort, ClickingTheTaggedColumnFlipsDirectionAnotherColumnSortsAscending) {
    int tag = 0;
    tag = NextSortTag(tag, 0);
    EXPECT_EQ(tag, kSortDescendingBit);
    tag = NextSortTag(tag, 0);
    EXPECT_EQ(tag, 0);
    tag = NextSortTag(NextSortTag(tag, 0), 3); // descending on 0, then column 3
    EXPECT_EQ(tag, 3);
    tag = NextSortTag(tag, 3);
    EXPECT_EQ(tag, 3 | kSortDescendingBit);
}

TEST(ListSort, RightAlignedColumnsCompareNumbersLeftAlignedTextsIgnoringCase) {
    std::vector<ListItemTexts> rows = {
        {"LXSO_2024115_1030.csv", {"Scan Only", "10"}},
        {"lxso_2024115_930.csv", {"Scan Only", "9"}},
        {"LXSO_2024116_800.csv", {"scan and fix", "1,200"}},
        {"a.csv", {}}, // no sub-items: reads as empty
    };
    const auto order = [&](int tag, bool leftJustified) {
        auto sorted = rows;
        std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
            return CompareListItems(a, b, tag, leftJustified) < 0;
        });
        std::vector<std::string> captions;
        for (const auto& r : sorted)
            captions.push_back(r.Caption);
        return captions;
    };
    using V = std::vector<std::string>;
    // Column 2 ("Number of Errors", right-aligned): 9 before 10, empty counts as 0.
    EXPECT_EQ(order(2, false), (V{"a.csv", "lxso_2024115_930.csv", "LXSO_2024115_1030.csv",
                                  "LXSO_2024116_800.csv"}));
    EXPECT_EQ(
        order(2 | kSortDescendingBit, false),
        (V{"LXSO_2024116_800.csv", "LXSO_2024115_1030.csv", "lxso_2024115_930.csv", "a.csv"}));
    // Column 0 (captions) as texts, ignoring case.
    EXPECT_EQ(order(0, true), (V{"a.csv", "LXSO_2024115_1030.csv", "lxso_2024115_930.csv",
                                 "LXSO_2024116_800.csv"}));
    // Column 1 ignoring case: "scan and fix" < "Scan Only".
    EXPECT_EQ(order(1, true)[1], "LXSO_2024116_800.csv");
}

} // namespace
} // namespace lx::common
