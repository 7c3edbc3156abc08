#include "Common/scanners/filepath/FilePathScanners.h"

#include "Common/SectionCatalogue.h"
#include "Common/scanners/filepath/AddRemPrograms.h"
#include "Common/scanners/filepath/DeepRegScan.h"
#include "Common/scanners/filepath/InvalidFilesPath.h"
#include "Common/scanners/filepath/LcidBypass.h"
#include "Common/scanners/filepath/RegistryIntegrity.h"
#include "Common/scanners/filepath/SharedPrograms.h"
#include "Common/scanners/filepath/SoftLocation.h"
#include "Common/scanners/filepath/StartupPrograms.h"
#include "Common/scanners/filepath/SystemSettingsErrors.h"
#include "Common/scanners/filepath/WindowsServices.h"

namespace lx::common {

namespace {

template <class... Settings>
std::shared_ptr<TNVLXRegistryCommon> create(int sectionId, const Settings&... settings) {
    switch (sectionId) {
    case kSectionRegistryIntegrity:
        return TNVLXRegistryCommon::Create<TNVLXRegistryIntegrity>(true, settings...);
    case kSectionCustomControls:
        return TNVLXRegistryCommon::Create<TNVLXLcidBypass>(true, settings...);
    case kSectionSoftwareLocations:
        return TNVLXRegistryCommon::Create<TNVLXSoftLocation>(true, settings...);
    case kSectionSharedPrograms:
        return TNVLXRegistryCommon::Create<TNVLXSharedPrograms>(true, settings...);
    case kSectionStartupPrograms:
        return TNVLXRegistryCommon::Create<TNVLXStartupPrograms>(true, settings...);
    case kSectionAddRemovePrograms:
        return TNVLXRegistryCommon::Create<TNVLXAddRemPrograms>(true, settings...);
    case kSectionDeepRegistryScan:
        return TNVLXRegistryCommon::Create<TNVLXDeepRegScan>(true, settings...);
    case kSectionInvalidFilesPath:
        return TNVLXRegistryCommon::Create<TNVLXInvalidFilesPath>(true, settings...);
    case kSectionWindowsServices:
        return TNVLXRegistryCommon::Create<TNVLXWindowsServices>(true, settings...);
    case kSectionSystemSettings:
        return TNVLXRegistryCommon::Create<TNVLXSystemSettingsErrors>(true, settings...);
    default:
        return nullptr;
    }
}

} // namespace

bool IsFilePathSection(int sectionId) {
    switch (sectionId) {
    case kSectionRegistryIntegrity:
    case kSectionCustomControls:
    case kSectionSoftwareLocations:
    case kSectionSharedPrograms:
    case kSectionStartupPrograms:
    case kSectionAddRemovePrograms:
    case kSectionDeepRegistryScan:
    case kSectionInvalidFilesPath:
    case kSectionWindowsServices:
    case kSectionSystemSettings:
        return true;
    default:
        return false;
    }
}

std::shared_ptr<TNVLXRegistryCommon> CreateFilePathScanner(int sectionId) {
    return create(sectionId);
}

std::shared_ptr<TNVLXRegistryCommon> CreateFilePathScanner(int sectionId,
                                                           const ScanSettingsSource& settings) {
    return create(sectionId, settings);
}

} // namespace lx::common
