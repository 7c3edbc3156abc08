#pragma once
// Sound And AppEvents: the sound files of the applications' event schemes; a named sound entry
// whose file is gone is a problem.

#include "Common/RegistryCommon.h"

namespace lx::common {

class TNVLXSoundAndAppEvents final : public TNVLXRegistryCommon {
public:
    using TNVLXRegistryCommon::TNVLXRegistryCommon;

protected:
    void ScanRoots(bool CountOnly) override;
    void ValueVisited(HKEY Root, const std::string& KeyPath, const std::string& ValueName,
                      int Level, int DataType, bool Wow64) override;
};

} // namespace lx::common
