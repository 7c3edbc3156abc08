#pragma once
// Makes the uninstall manager (index 10) one of the program's built-in pages. `afterWine` runs
// once a command run under Wine has ended and Wine's server is gone: the session reads the
// machine's hives again there.

#include <functional>

namespace lx::manager::ui {

void RegisterUninstallPages(std::function<void()> afterWine = {});

} // namespace lx::manager::ui
