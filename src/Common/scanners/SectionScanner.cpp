#include "Common/scanners/SectionScanner.h"

#include "Common/scanners/filepath/FilePathScanners.h"
#include "Common/scanners/other/OtherScanners.h"

namespace lx::common {

std::shared_ptr<TNVLXRegistryCommon> CreateSectionScanner(int sectionId) {
    if (IsFilePathSection(sectionId))
        return CreateFilePathScanner(sectionId);
    return CreateOtherScanner(sectionId);
}

} // namespace lx::common
