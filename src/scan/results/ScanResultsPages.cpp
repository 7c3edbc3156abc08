/*
 * Registers a factory for page index kScheduledResultsPageIndex; it ignores its int argument and
 * builds a new TframeScheduleScanResult on each call.
 */
#include "scan/results/ScanResultsPages.h"

#include "scan/results/ScheduleScanResultFrame.h"
#include "shell/ui/PageFactory.h"

namespace lx::scan::results {

void RegisterScanResultsPages() {
    lx::ui::RegisterPage(kScheduledResultsPageIndex,
                         [](int) -> std::unique_ptr<lx::ui::TframeParentFrame> {
                             return std::make_unique<TframeScheduleScanResult>();
                         });
}

} // namespace lx::scan::results
