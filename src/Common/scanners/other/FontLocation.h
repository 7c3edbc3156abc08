#pragma once
// Windows Fonts: every font value under the two Fonts keys names a file, either by its full path
// or by a name inside the shell's fonts folder; a file that is gone is a problem.

#include "Common/RegistryCommon.h"

#include <string>

namespace lx::common {

class TNVLXFontLocation final : public TNVLXRegistryCommon {
public:
    TNVLXFontLocation();
    explicit TNVLXFontLocation(const ScanSettingsSource& settings);

    // The shell's fonts folder, empty when the machine has none.
    const std::string& FontsFolder() const { return fontsFolder_; }

protected:
    void ScanRoots(bool CountOnly) override;
    void ValueVisited(HKEY Root, const std::string& KeyPath, const std::string& ValueName,
                      int Level, int DataType, bool Wow64) override;

private:
    std::string fontsFolder_;
};

} // namespace lx::common
