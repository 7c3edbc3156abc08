#pragma once
// Software locations (section 3): the named values of the applications' "App Paths" keys,
// and the program paths the shell's MUICache keeps as value names.

#include "Common/RegistryCommon.h"

#include <string>

namespace lx::common {

class TNVLXSoftLocation : public TNVLXRegistryCommon {
public:
    using TNVLXRegistryCommon::TNVLXRegistryCommon;

protected:
    void ScanRoots(bool CountOnly) override;
    void ValueVisited(HKEY Root, const std::string& Key, const std::string& ValueName, int Level,
                      int DataType, bool Wow64) override;

private:
    // Which group of walks runs: set by ScanRoots, read by ValueVisited.
    int pass_ = 0;
};

} // namespace lx::common
