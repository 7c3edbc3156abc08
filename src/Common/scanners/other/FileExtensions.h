#pragma once
// File Extensions: every file type below HKEY_CLASSES_ROOT whose open command names a program
// that is gone. The work is done per key (KeyVisited); values are not walked.

#include "Common/RegistryCommon.h"

namespace lx::common {

class TNVLXFileExtensions final : public TNVLXRegistryCommon {
public:
    using TNVLXRegistryCommon::TNVLXRegistryCommon;

protected:
    void ScanRoots(bool CountOnly) override;
    void KeyVisited(HKEY Root, const std::string& KeyText, const std::string& SubKeyName, int Level,
                    bool Wow64) override;
};

} // namespace lx::common
