#pragma once
// The settings store the page and its dialogs write to: the process-wide one, or a store of
// their own when none is installed (a dialog shown on its own).

#include "shell/LXSettings.h"

#include <memory>

namespace lx::ui {

inline std::shared_ptr<shell::TNVLXSettings> SettingsStore() {
    auto settings = shell::LXSettings();
    return settings ? settings : std::make_shared<shell::TNVLXSettings>();
}

} // namespace lx::ui
