#pragma once
// Repairing one problem: deleting its value or key, in the view it was found in.

#include "Common/RegProblem.h"
#include "Common/StatFile.h"
#include "backup/RegistryBackupText.h"

namespace lx::scan {

// True when the registry backup holds everything repairing the problem would delete: no key
// or value it left out lies in the key tree to be deleted, or is the value to be deleted.
// Configuration-file problems delete nothing and are always held.
bool HeldByBackup(const common::TNVLXRegProblem& problem, const backup::TExportGaps& gaps);

// Kind 2 changes nothing (and counts as not fixed). An alternate key is deleted with its
// sub-keys; a default (unnamed) value deletes its key with its sub-keys; any other value is
// deleted from its key. The problem is fixed when what it names is gone afterwards (another
// problem of the same repair may have taken it already): true then, and FIXED_ERRORS_COUNT goes
// up by one. A deletion the registry refuses leaves it unfixed; nothing is thrown.
bool RepairProblem(const common::TNVLXRegProblem& problem, const common::StatFile& stats);

} // namespace lx::scan
