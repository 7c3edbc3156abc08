#include "shell/settings/SettingsPages.h"

#include "scan/results/ScheduleScanResultFrame.h"
#include "shell/settings/SettingsFrame.h"
#include "shell/ui/PageFactory.h"

namespace lx::ui {

void RegisterSettingsPages() {
    RegisterPage(kSettingsPageIndex, [](int) -> std::unique_ptr<TframeParentFrame> {
        return std::make_unique<TframeSettings>();
    });
    scan::results::TframeScheduleScanResult::SetSettingsTabOpener(
        [](TframeParentFrame& page, int tab) {
            if (auto* settings = dynamic_cast<TframeSettings*>(&page))
                settings->ShowTab(tab);
        });
}

} // namespace lx::ui
