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

// Sleeps 2 ms when the visited counter is divisible by the pause divisor (never for divisor 0).
void Throttle();

} // namespace lx::common
