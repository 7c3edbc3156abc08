#pragma once
// Builds the scanner of any scan section by its id, for the scan page and the command line.
// The scanner comes back created suspended; the caller resumes it.

#include "Common/RegistryCommon.h"

#include <memory>

namespace lx::common {

// The section's scanner, reading the user's settings; null for an id without a scanner.
std::shared_ptr<TNVLXRegistryCommon> CreateSectionScanner(int sectionId);

} // namespace lx::common
