#pragma once
// Records whole-hive replacements in the machine's pending list, the list RegReplaceKey writes
// and the machine applies when it next opens after a restart. RegReplaceKey itself takes
// Windows paths, and the restore store lives outside every drive, so the entries are appended
// here with host paths; the registry reads them back to confirm the format.

#include "platform/registry/Registry.h"

#include <vector>

namespace lx::systemrestore {

// Appends the entries in order; ERROR_SUCCESS, or ERROR_ACCESS_DENIED when the list could not
// be written, or ERROR_BADDB when the registry does not read back what was written.
LONG addPendingHiveReplacements(platform::Registry& registry,
                                const std::vector<platform::PendingReplacement>& entries);

} // namespace lx::systemrestore
