#pragma once
// Makes the startup manager (page 4) a built-in page, and has the main window make the
// file-properties dialog when the program starts.

#include "shell/ui/MainServices.h"

namespace lx::manager::ui {

void RegisterManagerPages(lx::ui::MainServices& services);

} // namespace lx::manager::ui
