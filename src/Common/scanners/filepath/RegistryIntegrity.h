#pragma once
// Registry integrity (section 1): the values directly below HKEY_CLASSES_ROOT and
// HKEY_CURRENT_USER and everything below the user's "Directory" key, each value's data tested
// as a path with the check the other file-path scanners vary.

#include "Common/RegistryCommon.h"

#include <string>

namespace lx::common {

class TNVLXRegistryIntegrity : public TNVLXRegistryCommon {
public:
    using TNVLXRegistryCommon::TNVLXRegistryCommon;

protected:
    void ScanRoots(bool CountOnly) override;
    void ValueVisited(HKEY Root, const std::string& Key, const std::string& ValueName, int Level,
                      int DataType, bool Wow64) override;
};

} // namespace lx::common
