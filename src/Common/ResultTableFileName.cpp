#include "Common/ResultTableFileName.h"

namespace lx::common {

std::string ResultFileName(LocalTime scanStart) {
    const DateTimeParts p = SplitLocalTime(scanStart);
    return "LXSO_" + std::to_string(p.Year) + std::to_string(p.Month) + std::to_string(p.Day) +
           "_" + std::to_string(p.Hour) + std::to_string(p.Minute) + std::to_string(p.Second) +
           ".csv";
}

std::filesystem::path NewResultFilePath(const std::filesystem::path& folder, LocalTime scanStart) {
    const std::string name = ResultFileName(scanStart);
    std::filesystem::path path = folder / name;
    const std::string stem = name.substr(0, name.size() - 4);
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(path, ec); ++n)
        path = folder / (stem + "_" + std::to_string(n) + ".csv");
    return path;
}

} // namespace lx::common
