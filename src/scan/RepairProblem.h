#pragma once
// Repairing one problem: deleting its value or key, in the view it was found in.

#include "Common/RegProblem.h"
#include "Common/StatFile.h"

namespace lx::scan {

// Kind 2 changes nothing. An alternate key is deleted with its sub-keys; a default (unnamed)
// value deletes its key with its sub-keys; any other value is deleted from its key, and
// FIXED_ERRORS_COUNT goes up by one whether or not that worked. Registry errors are ignored;
// the result says whether the entry is gone now.
bool RepairProblem(const common::TNVLXRegProblem& problem, const common::StatFile& stats);

} // namespace lx::scan
