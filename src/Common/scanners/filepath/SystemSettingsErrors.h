#pragma once
// System settings errors (section 19): the shell's Explorer and policy keys; the content
// ratings' "Key" value is reported without a test.

#include "Common/RegistryCommon.h"

#include <string>

namespace lx::common {

class TNVLXSystemSettingsErrors : public TNVLXRegistryCommon {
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
