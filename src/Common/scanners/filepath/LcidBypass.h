#pragma once
// Custom controls (section 2): the class registrations below HKEY_CLASSES_ROOT\CLSID and the
// type libraries below HKEY_CLASSES_ROOT\TypeLib. A missing file is reported with the whole
// class or type-library key as the key the repair removes.

#include "Common/RegistryCommon.h"

#include <string>

namespace lx::common {

class TNVLXLcidBypass : public TNVLXRegistryCommon {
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
