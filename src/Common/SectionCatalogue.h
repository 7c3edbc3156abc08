#pragma once
// The fixed identity of the scan sections, indexed by section id 0 to 20: the name the results
// view gives a section, the title its problems carry and the description shown in the selection
// list. Ids without a scanner carry "Unknown Errors" / "Anything Wrong".

#include <cstdint>
#include <string_view>

namespace lx::common {

enum SectionId : std::uint8_t {
    kSectionUnknown = 0,
    kSectionRegistryIntegrity = 1,
    kSectionCustomControls = 2,
    kSectionSoftwareLocations = 3,
    kSectionWindowsFonts = 5,
    kSectionHelpResources = 6,
    kSectionSharedPrograms = 7,
    kSectionStartupPrograms = 8,
    kSectionAddRemovePrograms = 9,
    kSectionDeepRegistryScan = 10,
    kSectionDeviceDrivers = 11,
    kSectionConfigurationFiles = 12,
    kSectionFileExtensions = 13,
    kSectionHistoryList = 14,
    kSectionInvalidFilesPath = 15,
    kSectionSoundAndAppEvents = 16,
    kSectionWindowsServices = 18,
    kSectionSystemSettings = 19,
    // The results view uses it to stand for every section.
    kSectionAll = 20,
};

inline constexpr int kSectionCount = 21;

struct SectionEntry {
    std::string_view ResultsName;
    std::string_view ProblemTitle;
    std::string_view Description; // empty for ids without one
};

// Ids outside 0..20 answer like the ids without a scanner.
const SectionEntry& SectionCatalogue(int id);

} // namespace lx::common
