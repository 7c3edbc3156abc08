#pragma once
// Scan settings read from the current user's "Software\Nordavin\Lumivex\Options", one value per
// read, never creating the key. Values of a non-string type read as empty.

#include "Common/ScanSettings.h"

#include <string_view>

namespace lx::common {

inline constexpr const char* kOptionsKey = "Software\\Nordavin\\Lumivex\\Options";

class RegistryScanSettings final : public ScanSettingsSource {
public:
    std::string ExcludeDrive() const override { return read("ExcludeDrive"); }
    std::string ExcludeKeys() const override { return read("ExcludeKeys"); }
    std::string ExcludeFolder() const override { return read("ExcludeFolder"); }
    std::string RegistryKeys() const override { return read("RegistryKeys"); }

private:
    static std::string read(const char* valueName);
};

} // namespace lx::common
