#pragma once
// Makes the scheduled scan results page (index 7) one of the program's built-in pages.

namespace lx::scan::results {

void RegisterScanResultsPages();

} // namespace lx::scan::results
