#pragma once
// Builds the scanner of a section whose class lives in this folder: fonts (5), help files (6),
// device drivers (11), configuration files (12), file extensions (13), history list (14) and
// sound events (16). The scanner is created suspended; Resume starts it.

#include "Common/RegistryCommon.h"
#include "Common/ScanSettings.h"

#include <memory>

namespace lx::common {

// Null for a section id this folder has no scanner for. The first form reads the user's
// settings from the process-wide source.
std::shared_ptr<TNVLXRegistryCommon> CreateOtherScanner(int sectionId);
std::shared_ptr<TNVLXRegistryCommon> CreateOtherScanner(int sectionId,
                                                        const ScanSettingsSource& settings);

// True for the section ids CreateOtherScanner builds.
bool IsOtherScannerSection(int sectionId);

} // namespace lx::common
