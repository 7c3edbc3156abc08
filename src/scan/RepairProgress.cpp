#include "scan/RepairProgress.h"

namespace lx::scan {

std::string RepairEndText(const TRepairTally& tally) {
    if (tally.AllFixed())
        return kFixDoneText;
    std::string text = std::to_string(tally.Fixed) + " of " +
                       std::to_string(tally.Fixed + tally.Failed + tally.Kept) +
                       " selected error(s) fixed.";
    if (tally.Failed)
        text += " " + std::to_string(tally.Failed) + " could not be deleted.";
    if (tally.Kept)
        text += " " + std::to_string(tally.Kept) +
                " kept: the backup could not hold them, so they were not deleted.";
    if (tally.Stopped)
        text += " An error stopped the repair before the rest.";
    return text + " It is highly recommended that you restart your windows now, Click Yes to "
                  "restart your windows";
}

int ProgressPercent(long long position, long long max) {
    if (max <= 0)
        return 0;
    const long long percent = position * 100 / max;
    return static_cast<int>(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

} // namespace lx::scan
