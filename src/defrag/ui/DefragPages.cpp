#include "defrag/ui/DefragPages.h"

#include "defrag/ui/DisableDesktop.h"
#include "defrag/ui/RegistryCompactFrame.h"
#include "shell/ui/PageFactory.h"

namespace lx::defrag::ui {

// Adds the registry defrag page to the shell's page factory and lets the main window ask whether
// the lock-out window is currently showing.
void RegisterDefragPages(lx::ui::MainServices& services) {
    // The page's int argument is ignored; every call makes a new TframeRegistryCompact.
    lx::ui::RegisterPage(kDefragPageIndex, [](int) -> std::unique_ptr<lx::ui::TframeParentFrame> {
        return std::make_unique<TframeRegistryCompact>();
    });
    services.DefragLockoutShown = [] { return TfrmDisableDesktop::Instance() != nullptr; };
}

} // namespace lx::defrag::ui
