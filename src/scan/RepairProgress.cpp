#include "scan/RepairProgress.h"

namespace lx::scan {

int ProgressPercent(long long position, long long max) {
    if (max <= 0)
        return 0;
    const long long percent = position * 100 / max;
    return static_cast<int>(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

} // namespace lx::scan
