/*
 * Checks the text the defrag page shows for each hive's sizes, the totals and the percent read
 * back out of a saving cell. Each test walks a table of byte sizes, or cell texts, and compares
 * the exact strings. A row whose current size is zero or negative shows "0 MB (0%)" with no
 * decimals, while zero totals still show "0.00 MB (0.00%)".
 */
#include "defrag/DefragFigures.h"

#include <gtest/gtest.h>

namespace lx::defrag {
namespace {

// A binary megabyte, so 10 * MB against 9 * MB saves exactly "1.00 MB", which is 10.00% of the
// size now.
constexpr std::int64_t MB = 1048576;

TEST(DefragFigures, RowsFollowTheSizesIncludingEmptyAndUnmeasuredFiles) {
    struct Case {
        std::int64_t now, after;
        const char* saving;
        const char* sizeNow;
        const char* sizeAfter;
    };
    // Worked row: 148229 to 140000 bytes saves 8229 bytes, 8229 / 1048576 = 0.0078 and so "0.01
    // MB", and 8229 / 148229 = 5.55%; the sizes are 0.141 and 0.134 MB, shown as 0.14 and 0.13.
    const Case cases[] = {
        {10 * MB, 9 * MB, "1.00 MB (10.00%)", "10.00 MB", "9.00 MB"},
        {4 * MB, 4 * MB, "0.00 MB (0.00%)", "4.00 MB", "4.00 MB"},
        {0, 0, "0 MB (0%)", "0.00 MB", "0.00 MB"},
        {0, 1024, "0 MB (0%)", "0.00 MB", "0.00 MB"},
        {-1, -1, "0 MB (0%)", "0.00 MB", "0.00 MB"},
        {3 * MB, 3 * MB + MB / 2, "-0.50 MB (-16.67%)", "3.00 MB", "3.50 MB"},
        {148229, 140000, "0.01 MB (5.55%)", "0.14 MB", "0.13 MB"},
        // A copy a few bytes larger: a loss too small to show in megabytes is no "-0.00".
        {1000, 1011, "0.00 MB (-1.10%)", "0.00 MB", "0.00 MB"},
    };
    for (const Case& c : cases) {
        // The row is built from the name and the two sizes at the end; the other fields are not
        // looked at by these checks.
        THiveInfo hive{"software", "C:\\x", nullptr, nullptr, c.now, c.after};
        const TDefragRow row = RowOf(hive);
        EXPECT_EQ(row.hive, "software");
        EXPECT_EQ(row.saving, c.saving) << c.now << " -> " << c.after;
        EXPECT_EQ(row.sizeNow, c.sizeNow);
        EXPECT_EQ(row.sizeAfter, c.sizeAfter);
    }
}

TEST(DefragFigures, TotalsShowSavedMegabytesAndPercentEvenWithNothingToMeasure) {
    struct Case {
        std::int64_t now, after;
        const char* before;
        const char* afterText;
        const char* saved;
    };
    // A zero total divides by nothing and still yields a percent with two decimals.
    const Case cases[] = {
        {200 * MB, 150 * MB, "200.00 MB", "150.00 MB", "50.00 MB (25.00%)"},
        {MB, MB, "1.00 MB", "1.00 MB", "0.00 MB (0.00%)"},
        {0, 0, "0.00 MB", "0.00 MB", "0.00 MB (0.00%)"},
    };
    for (const Case& c : cases) {
        const TDefragSummary s = SummaryOf(c.now, c.after);
        EXPECT_EQ(s.before, c.before);
        EXPECT_EQ(s.after, c.afterText);
        EXPECT_EQ(s.saved, c.saved);
    }
}

TEST(DefragFigures, ThePercentIsReadBetweenTheBracketAndThePercentSign) {
    // The number is the text between the opening bracket and the percent sign; a text with no
    // bracket, or with no number inside it, gives no value, and a minus sign is kept.
    EXPECT_EQ(SavingPercentOf("1.00 MB (10.00%)"), 10.0);
    EXPECT_EQ(SavingPercentOf("0 MB (0%)"), 0.0);
    EXPECT_EQ(SavingPercentOf("-0.50 MB (-16.67%)"), -16.67);
    EXPECT_EQ(SavingPercentOf("4.00 MB"), std::nullopt);
    EXPECT_EQ(SavingPercentOf("(abc%)"), std::nullopt);
}

} // namespace
} // namespace lx::defrag
