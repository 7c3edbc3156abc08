#pragma once
// Device Drivers: "ImagePath" values below Drivers32 name a driver file, absolute or relative to
// the Windows folder; a driver file that is gone is a problem. Switches and kernel-style paths
// are never tested.

#include "Common/RegistryCommon.h"

namespace lx::common {

class TNVLXDeviceDrivers final : public TNVLXRegistryCommon {
public:
    using TNVLXRegistryCommon::TNVLXRegistryCommon;

protected:
    void ScanRoots(bool CountOnly) override;
    void ValueVisited(HKEY Root, const std::string& KeyPath, const std::string& ValueName,
                      int Level, int DataType, bool Wow64) override;
};

} // namespace lx::common
