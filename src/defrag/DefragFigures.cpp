/*
 * Turns byte counts into the MB texts shown for a defrag analysis: SummaryOf for the totals, RowOf
 * for one hive. SavingPercentOf reads the percentage back out of such a text. All numbers go
 * through Format, and Megabytes maps every non-positive size, including -1, to 0.
 */
#include "defrag/DefragFigures.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace lx::defrag {

namespace {

constexpr double kMegabyte = 1048576.0;

// Patterns with a single conversion simply ignore b. Values under 0.005 in magnitude become 0, so
// they print as "0.00" rather than "-0.00".
std::string Format(const char* pattern, double a, double b = 0) {
    // A difference that rounds away is no saving, not "-0.00".
    if (std::fabs(a) < 0.005)
        a = 0;
    if (std::fabs(b) < 0.005)
        b = 0;
    char text[96];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

double Megabytes(std::int64_t bytes) {
    // Example: 1572864 bytes gives 1.5 MB.
    return bytes > 0 ? static_cast<double>(bytes) / kMegabyte : 0.0;
}

} // namespace

TDefragSummary SummaryOf(std::int64_t totalNow, std::int64_t totalAfter) {
    TDefragSummary s;
    s.beforeMb = Megabytes(totalNow);
    s.afterMb = Megabytes(totalAfter);
    s.before = Format("%.2f MB", s.beforeMb);
    s.after = Format("%.2f MB", s.afterMb);
    const double saved = s.beforeMb - s.afterMb;
    // The percentage is relative to the size before: 10 MB before and 9 MB after give "1.00 MB
    // (10.00%)". A zero size before gives 0%.
    s.saved = Format("%.2f MB (%.2f%%)", saved, s.beforeMb > 0 ? saved / s.beforeMb * 100 : 0.0);
    return s;
}

TDefragRow RowOf(const THiveInfo& hive) {
    const double g = Megabytes(hive.sizeNow);
    const double h = Megabytes(hive.sizeAfter);
    TDefragRow row;
    row.hive = hive.name;
    // A zero current size takes the fixed text instead of dividing by zero.
    row.saving =
        g == 0 ? std::string("0 MB (0%)") : Format("%.2f MB (%.2f%%)", g - h, (g - h) / g * 100);
    row.sizeNow = Format("%.2f MB", g);
    row.sizeAfter = Format("%.2f MB", h);
    return row;
}

std::optional<double> SavingPercentOf(std::string_view text) {
    const auto open = text.find('(');
    // Takes the first "(" and the first "%" after it. from_chars must consume exactly the text
    // between them: "1.23 MB (9.97%)" gives 9.97, while "( 9%)" gives nothing.
    const auto percent = text.find('%', open == std::string_view::npos ? 0 : open);
    if (open == std::string_view::npos || percent == std::string_view::npos)
        return std::nullopt;
    double value = 0;
    const char* first = text.data() + open + 1;
    const char* last = text.data() + percent;
    auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last)
        return std::nullopt;
    return value;
}

} // namespace lx::defrag
