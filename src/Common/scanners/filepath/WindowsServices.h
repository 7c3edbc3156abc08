#pragma once
// Windows services (section 18): the service keys, walked raw in the scanning pass only. The
// scan page offers no row for it; the problem carries the path as tested.

#include "Common/RegistryCommon.h"

#include <string>

namespace lx::common {

class TNVLXWindowsServices : public TNVLXRegistryCommon {
public:
    using TNVLXRegistryCommon::TNVLXRegistryCommon;

protected:
    void ScanRoots(bool CountOnly) override;
    void ValueVisited(HKEY Root, const std::string& Key, const std::string& ValueName, int Level,
                      int DataType, bool Wow64) override;
};

} // namespace lx::common
