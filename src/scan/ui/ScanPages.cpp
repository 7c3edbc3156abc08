#include "scan/ui/ScanPages.h"

#include "scan/ui/ScanPage.h"
#include "shell/ui/ActiveFrame.h"
#include "shell/ui/PageFactory.h"

namespace lx::scan::ui {

namespace {

TframeScanforRegistryErrors* shownScanPage() {
    return dynamic_cast<TframeScanforRegistryErrors*>(lx::ui::TNVLXActiveFrame::GetActiveFrame());
}

} // namespace

void RegisterScanPages(lx::ui::MainServices& services) {
    lx::ui::RegisterPage(kScanPageIndex, [](int) -> std::unique_ptr<lx::ui::TframeParentFrame> {
        return std::make_unique<TframeScanforRegistryErrors>();
    });
    services.StartScheduledScan = [](bool withRepair) {
        using lx::ui::TNVLXActiveFrame;
        if (TNVLXActiveFrame::CurrentPageIndex() != kScanPageIndex)
            TNVLXActiveFrame::ShowPage(kScanPageIndex);
        // The page shown refused to be left: no scan this time.
        TframeScanforRegistryErrors* page = shownScanPage();
        if (!page)
            return;
        if (withRepair)
            page->ScheduledScanWithRepair();
        else
            page->ScheduledScanReportOnly();
    };
    services.ScheduledScanRunning = [] {
        const TframeScanforRegistryErrors* page = shownScanPage();
        return page && page->ScheduledScanRunning();
    };
}

} // namespace lx::scan::ui
