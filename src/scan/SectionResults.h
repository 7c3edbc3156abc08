#pragma once
// What the scan page does with a section's problems once its scanner has finished: one record
// per problem for the results view, a scan log line each, and for a scheduled scan a row of the
// result table instead of a record.

#include "Common/ProblemList.h"
#include "Common/ResultTable.h"
#include "scan/FixError.h"
#include "scan/ScanLog.h"

#include <cstdint>
#include <vector>

namespace lx::scan {

// One row of the results view.
struct TErrorInfo {
    std::uint8_t Section = 0;
    bool FileFlag = false; // the data holds a "."
    FixError Error;
    bool Checked = false;
    int ProblemIndex = 0; // position in the problem list
};

using DisplayList = std::vector<TErrorInfo>;

// "NCF,<key>,<value>,<value>,<line path>,<alternate key>", "CF,..." for a configuration line.
std::string ScanLogLine(const FixError& error);

// The result table's view of a problem's record.
common::ResultProblem ResultProblemOf(const FixError& error, std::uint8_t section);

// Collects the problems of `section` in list order. Configuration-file problems always go to the
// display list; the others go to `table` when it is given (a scheduled scan), else to the
// display list. Sections without a scanner collect nothing.
void CollectSectionProblems(std::uint8_t section, const common::ProblemList& problems,
                            const ScanLog& log, common::ResultTable* table, DisplayList& display);

} // namespace lx::scan
