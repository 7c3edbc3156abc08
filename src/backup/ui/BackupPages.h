#pragma once
// Makes the registry backups page (index 8) one of the program's built-in pages.

namespace lx::backup::ui {

void RegisterBackupPages();

} // namespace lx::backup::ui
