/*
 * Registers the startup manager as the page made for kStartupPageIndex, and sets the main window's
 * start-up hook to create the shared file-properties dialog with the main window as its parent.
 */
#include "manager/ui/ManagerPages.h"

#include "manager/ui/FilePropertiesDialog.h"
#include "manager/ui/StartupManagerFrame.h"
#include "shell/ui/PageFactory.h"

namespace lx::manager::ui {

void RegisterManagerPages(lx::ui::MainServices& services) {
    lx::ui::RegisterPage(kStartupPageIndex, [](int) -> std::unique_ptr<lx::ui::TframeParentFrame> {
        return std::make_unique<TframeWindowsStartupManger>();
    });
    services.CreateAtStart = [](QWidget* mainWindow) { CreateFileProperties(mainWindow); };
}

} // namespace lx::manager::ui
