#pragma once
// Invalid files path (section 15): values of the software trees whose name is itself a drive
// path, then their data. A text that fails a test ends the value.

#include "Common/RegistryCommon.h"

#include <string>

namespace lx::common {

class TNVLXInvalidFilesPath : public TNVLXRegistryCommon {
public:
    using TNVLXRegistryCommon::TNVLXRegistryCommon;

protected:
    void ScanRoots(bool CountOnly) override;
    void ValueVisited(HKEY Root, const std::string& Key, const std::string& ValueName, int Level,
                      int DataType, bool Wow64) override;
};

} // namespace lx::common
