#pragma once
// The user's settings a scanner reads when it is created: the three exclusion lists and the
// "RegistryKeys" skip list, as the texts stored under the current user's
// "Software\Nordavin\Lumivex\Options". A missing key or value reads as the empty text.

#include <memory>
#include <string>

namespace lx::common {

class ScanSettingsSource {
public:
    virtual ~ScanSettingsSource() = default;
    virtual std::string ExcludeDrive() const = 0;
    virtual std::string ExcludeKeys() const = 0;
    virtual std::string ExcludeFolder() const = 0;
    virtual std::string RegistryKeys() const = 0;
};

// The source scanners use when none is given: the registry (RegistryScanSettings) unless
// replaced. Replace it on the user-interface thread, not while scanners are being created.
std::shared_ptr<const ScanSettingsSource> ScanSettings();
// Null puts the registry source back.
void SetScanSettings(std::shared_ptr<const ScanSettingsSource> source);

} // namespace lx::common
