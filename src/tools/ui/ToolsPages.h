#pragma once
// Makes the registry search (page 1) and the registry monitor (page 5) built-in pages, and gives
// the main window the monitor service's start and stop.

#include "shell/ui/MainServices.h"

namespace lx::tools::ui {

void RegisterToolsPages(lx::ui::MainServices& services);

} // namespace lx::tools::ui
