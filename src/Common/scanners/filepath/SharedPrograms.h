#pragma once
// Shared programs (section 7): each value name of the SharedDLLs key is a shared file's path
// (its data a use count); the name is tested as it stands, without cutting arguments.

#include "Common/RegistryCommon.h"

#include <string>

namespace lx::common {

class TNVLXSharedPrograms : public TNVLXRegistryCommon {
public:
    using TNVLXRegistryCommon::TNVLXRegistryCommon;

protected:
    void ScanRoots(bool CountOnly) override;
    void ValueVisited(HKEY Root, const std::string& Key, const std::string& ValueName, int Level,
                      int DataType, bool Wow64) override;
};

} // namespace lx::common
