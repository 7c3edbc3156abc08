#pragma once
// Builds the file-path section scanners by section id, for the scan page and the command line.
// Scanners come back created suspended; the caller resumes them.

#include "Common/RegistryCommon.h"
#include "Common/ScanSettings.h"

#include <memory>

namespace lx::common {

// Whether the id is one of the file-path sections: 1, 2, 3, 7, 8, 9, 10, 15, 18, 19.
bool IsFilePathSection(int sectionId);

// The section's scanner, reading the user's settings as every scanner does; null for an id that
// is not a file-path section.
std::shared_ptr<TNVLXRegistryCommon> CreateFilePathScanner(int sectionId);
// The same with the exclusion and skip lists taken from `settings`.
std::shared_ptr<TNVLXRegistryCommon> CreateFilePathScanner(int sectionId,
                                                           const ScanSettingsSource& settings);

} // namespace lx::common
