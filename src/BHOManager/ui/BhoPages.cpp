#include "BHOManager/ui/BhoPages.h"

#include "BHOManager/ui/BHOManagerFrame.h"
#include "shell/ui/PageFactory.h"

namespace lx::bho::ui {

void RegisterBhoPages() {
    lx::ui::RegisterPage(kBhoPageIndex, [](int) -> std::unique_ptr<lx::ui::TframeParentFrame> {
        return std::make_unique<TframeBHOManager>();
    });
}

} // namespace lx::bho::ui
