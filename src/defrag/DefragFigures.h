#pragma once
// The texts the defrag page and the command line show for an analysis: the totals before and
// after, the space saved, and one row per hive.

#include "defrag/HiveInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::defrag {

struct TDefragSummary {
    double beforeMb = 0;
    double afterMb = 0;
    std::string before; // "12.34 MB"
    std::string after;
    std::string saved; // "1.23 MB (9.97%)"; "0.00 MB (0.00%)" when there was nothing
};

struct TDefragRow {
    std::string hive;
    std::string saving;    // "0.12 MB (3.45%)", or "0 MB (0%)" for an empty or unmeasured file
    std::string sizeNow;   // "1.23 MB"
    std::string sizeAfter; // "1.11 MB"
};

TDefragSummary SummaryOf(std::int64_t totalNow, std::int64_t totalAfter);
// A size of -1 (not measured) counts as 0.
TDefragRow RowOf(const THiveInfo& hive);
// The percentage in a "Saving (%)" text: the number between "(" and "%"; nothing when absent.
std::optional<double> SavingPercentOf(std::string_view text);

} // namespace lx::defrag
