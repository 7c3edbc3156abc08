#pragma once
// Makes the System Restore page (index 11) one of the program's built-in pages.

namespace lx::systemrestore::ui {

void RegisterSystemRestorePages();

} // namespace lx::systemrestore::ui
