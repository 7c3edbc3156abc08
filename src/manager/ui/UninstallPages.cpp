#include "manager/ui/UninstallPages.h"

#include "manager/UninstallRun.h"
#include "manager/ui/UninstallFrame.h"
#include "shell/ui/PageFactory.h"

namespace lx::manager::ui {

void RegisterUninstallPages(std::function<void()> afterWine) {
    SetAfterWineRun(std::move(afterWine));
    lx::ui::RegisterPage(kUninstallPageIndex,
                         [](int) -> std::unique_ptr<lx::ui::TframeParentFrame> {
                             return std::make_unique<TframeUninstall>();
                         });
}

} // namespace lx::manager::ui
