#pragma once
// The scan state shared by the scanners and the page that runs them: the problem list, the
// visited counter, the keys-counted flag and the pause divisor. The scanner thread writes the
// counters while the user-interface thread reads them, hence atomics.

#include "Common/ProblemList.h"

#include <atomic>
#include <cstdint>

namespace lx::common {

ProblemList& ScanProblems();
// Registry entries visited in this scan; the page resets it at each start.
std::atomic<std::int32_t>& VisitedCounter();
// Set once a walk has counted keys; never cleared.
std::atomic<bool>& KeysCounted();
// 7 for interactive scans, 3 (the initial value) for scheduled ones.
std::atomic<std::uint8_t>& PauseDivisor();

// Sleeps 2 ms when the visited counter stands on a multiple of the pause divisor it has not
// paused at yet: one pause per divisor entries, however often a walk calls it while the counter
// stands still (a counting pass, the values of one key). Never for divisor 0. True when it
// paused.
bool Throttle();

} // namespace lx::common
