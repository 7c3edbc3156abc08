// Any bytes as the registry monitor's files: "monitor.dat" (the change log) and
// "regmonitor.dat" (the watched keys). A log read back after writing it must be the same.

#include "FuzzFiles.h"
#include "tools/MonitorFiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lx::tools;
    const std::string_view bytes = lx::fuzz::asText(data, size);
    (void)ReadMonitorKeys(lx::fuzz::scratchFile("regmonitor.dat", bytes));
    std::vector<std::string> lines;
    if (!ReadMonitorLog(lx::fuzz::scratchFile("monitor.dat", bytes), lines))
        return 0;
    const auto copy = lx::fuzz::scratchFolder() / "monitor-copy.dat";
    std::vector<std::string> again;
    if (!WriteMonitorLog(copy, lines) || !ReadMonitorLog(copy, again) || again != lines)
        std::abort();
    return 0;
}
