#pragma once
// History List: the open/save dialogs' recent files (OpenSaveMRU and the per-extension keys
// below it); an entry naming a path on an upper-case drive that is gone is a problem.

#include "Common/RegistryCommon.h"

namespace lx::common {

class TNVLXHistoryList final : public TNVLXRegistryCommon {
public:
    using TNVLXRegistryCommon::TNVLXRegistryCommon;

protected:
    void ScanRoots(bool CountOnly) override;
    void ValueVisited(HKEY Root, const std::string& KeyPath, const std::string& ValueName,
                      int Level, int DataType, bool Wow64) override;
};

} // namespace lx::common
