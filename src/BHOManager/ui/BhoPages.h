#pragma once
// Makes the BHO manager (index 3) one of the program's built-in pages.

namespace lx::bho::ui {

void RegisterBhoPages();

} // namespace lx::bho::ui
