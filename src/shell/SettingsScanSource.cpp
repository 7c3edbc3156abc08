#include "shell/SettingsScanSource.h"

#include "platform/registry/TRegistry.h"

namespace lx::shell {

std::string SettingsScanSource::RegistryKeys() const {
    try {
        return settings_->OptionText("RegistryKeys");
    } catch (const platform::ERegistryException&) {
        return {};
    }
}

} // namespace lx::shell
