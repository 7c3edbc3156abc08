#pragma once
// Help and Resources: under the Help and HTML Help keys each value name is a help file and its
// data the folder that holds it; a help file missing from its folder is a problem.

#include "Common/RegistryCommon.h"

namespace lx::common {

class TNVLXHelpRes final : public TNVLXRegistryCommon {
public:
    using TNVLXRegistryCommon::TNVLXRegistryCommon;

protected:
    void ScanRoots(bool CountOnly) override;
    void ValueVisited(HKEY Root, const std::string& KeyPath, const std::string& ValueName,
                      int Level, int DataType, bool Wow64) override;
};

} // namespace lx::common
