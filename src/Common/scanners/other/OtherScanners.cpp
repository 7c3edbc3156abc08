#include "Common/scanners/other/OtherScanners.h"

#include "Common/SectionCatalogue.h"
#include "Common/scanners/other/DeviceDrivers.h"
#include "Common/scanners/other/FileExtensions.h"
#include "Common/scanners/other/FileSections.h"
#include "Common/scanners/other/FontLocation.h"
#include "Common/scanners/other/HelpRes.h"
#include "Common/scanners/other/HistoryList.h"
#include "Common/scanners/other/SoundAndAppEvents.h"

namespace lx::common {

namespace {

// Args: nothing (process-wide settings) or the settings source.
template <class... Args>
std::shared_ptr<TNVLXRegistryCommon> create(int sectionId, const Args&... args) {
    switch (sectionId) {
    case kSectionWindowsFonts:
        return TNVLXRegistryCommon::Create<TNVLXFontLocation>(true, args...);
    case kSectionHelpResources:
        return TNVLXRegistryCommon::Create<TNVLXHelpRes>(true, args...);
    case kSectionDeviceDrivers:
        return TNVLXRegistryCommon::Create<TNVLXDeviceDrivers>(true, args...);
    case kSectionConfigurationFiles:
        return TNVLXRegistryCommon::Create<TNVLXFileSections>(true, args...);
    case kSectionFileExtensions:
        return TNVLXRegistryCommon::Create<TNVLXFileExtensions>(true, args...);
    case kSectionHistoryList:
        return TNVLXRegistryCommon::Create<TNVLXHistoryList>(true, args...);
    case kSectionSoundAndAppEvents:
        return TNVLXRegistryCommon::Create<TNVLXSoundAndAppEvents>(true, args...);
    default:
        return nullptr;
    }
}

} // namespace

std::shared_ptr<TNVLXRegistryCommon> CreateOtherScanner(int sectionId) {
    return create(sectionId);
}

std::shared_ptr<TNVLXRegistryCommon> CreateOtherScanner(int sectionId,
                                                        const ScanSettingsSource& settings) {
    return create(sectionId, settings);
}

bool IsOtherScannerSection(int sectionId) {
    switch (sectionId) {
    case kSectionWindowsFonts:
    case kSectionHelpResources:
    case kSectionDeviceDrivers:
    case kSectionConfigurationFiles:
    case kSectionFileExtensions:
    case kSectionHistoryList:
    case kSectionSoundAndAppEvents:
        return true;
    default:
        return false;
    }
}

} // namespace lx::common
