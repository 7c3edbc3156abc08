#pragma once
// The settings store as the scanners' settings source (common::SetScanSettings): the three
// exclusion lists as stored, with the store's failures, and the skip list "RegistryKeys", which
// reads as empty whenever it cannot be read.

#include "Common/ScanSettings.h"
#include "shell/LXSettings.h"

#include <memory>

namespace lx::shell {

class SettingsScanSource final : public common::ScanSettingsSource {
public:
    explicit SettingsScanSource(std::shared_ptr<const TNVLXSettings> settings)
        : settings_(std::move(settings)) {}

    std::string ExcludeDrive() const override { return settings_->OptionText("ExcludeDrive"); }
    std::string ExcludeKeys() const override { return settings_->OptionText("ExcludeKeys"); }
    std::string ExcludeFolder() const override { return settings_->OptionText("ExcludeFolder"); }
    std::string RegistryKeys() const override;

private:
    std::shared_ptr<const TNVLXSettings> settings_;
};

} // namespace lx::shell
