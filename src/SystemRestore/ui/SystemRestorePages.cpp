#include "SystemRestore/ui/SystemRestorePages.h"

#include "SystemRestore/ui/SystemRestoreFrame.h"
#include "shell/ui/PageFactory.h"

namespace lx::systemrestore::ui {

void RegisterSystemRestorePages() {
    lx::ui::RegisterPage(kSystemRestorePageIndex,
                         [](int) -> std::unique_ptr<lx::ui::TframeParentFrame> {
                             return std::make_unique<TframeSystemRestore>();
                         });
}

} // namespace lx::systemrestore::ui
