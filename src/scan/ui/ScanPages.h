#pragma once
// Makes the scan page one of the program's pages (index 2) and lets the scheduler start its
// unattended scans.

#include "shell/ui/MainServices.h"

namespace lx::scan::ui {

inline constexpr int kScanPageIndex = 2;

// Registers the page and fills the scheduled-scan hooks of `services`.
void RegisterScanPages(lx::ui::MainServices& services);

} // namespace lx::scan::ui
