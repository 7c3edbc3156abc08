#pragma once

#include "shell/ui/MainServices.h"

namespace lx::defrag::ui {

// Registers the registry defrag page and tells the main window about the lock-out.
void RegisterDefragPages(lx::ui::MainServices& services);

} // namespace lx::defrag::ui
