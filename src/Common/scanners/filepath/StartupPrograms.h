#pragma once
// Startup programs (section 8): the commands of the machine's and the user's Run keys. A
// missing command is reported even when no file name can be picked out of it.

#include "Common/RegistryCommon.h"

#include <string>

namespace lx::common {

class TNVLXStartupPrograms : public TNVLXRegistryCommon {
public:
    using TNVLXRegistryCommon::TNVLXRegistryCommon;

protected:
    void ScanRoots(bool CountOnly) override;
    void ValueVisited(HKEY Root, const std::string& Key, const std::string& ValueName, int Level,
                      int DataType, bool Wow64) override;
};

} // namespace lx::common
