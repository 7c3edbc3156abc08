#pragma once
// Add/Remove programs (section 9): the installer's folder list and the uninstall entries. The
// value name and the data are each tested on their own, as a whole from the drive letter on.

#include "Common/RegistryCommon.h"

#include <string>

namespace lx::common {

class TNVLXAddRemPrograms : public TNVLXRegistryCommon {
public:
    using TNVLXRegistryCommon::TNVLXRegistryCommon;

protected:
    void ScanRoots(bool CountOnly) override;
    void ValueVisited(HKEY Root, const std::string& Key, const std::string& ValueName, int Level,
                      int DataType, bool Wow64) override;
};

} // namespace lx::common
