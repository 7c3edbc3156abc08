#pragma once
// Deep registry scan (section 10): the users' and the machine's software trees down to seven
// levels, each user profile's software tree, and the application events. A path is narrowed
// with P2, then the P5 and P6 runs up to a delimiter, the last pattern found deciding.

#include "Common/RegistryCommon.h"

#include <string>

namespace lx::common {

class TNVLXDeepRegScan : public TNVLXRegistryCommon {
public:
    using TNVLXRegistryCommon::TNVLXRegistryCommon;

protected:
    void ScanRoots(bool CountOnly) override;
    void ValueVisited(HKEY Root, const std::string& Key, const std::string& ValueName, int Level,
                      int DataType, bool Wow64) override;
};

} // namespace lx::common
