#pragma once
// Makes the settings page (index 9) one of the program's built-in pages, and lets the scheduled
// results page's Options button open its tabs.

namespace lx::ui {

void RegisterSettingsPages();

} // namespace lx::ui
