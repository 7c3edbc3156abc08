#include "platform/system/WineFonts.h"

#include "platform/system/HostProcess.h"

#include <algorithm>

namespace lx::platform {

namespace fs = std::filesystem;

std::vector<std::string> wineFontFolders(const fs::path& machineDir, const MachineFacts& facts) {
    std::vector<fs::path> candidates;
    if (const auto named = facts.value("wineFonts"); named && !named->empty()) {
        const fs::path p(*named);
        candidates.push_back(p.is_absolute() ? p : machineDir / p);
    }
    if (const auto wine = findHostProgram("wine")) {
        std::error_code ec;
        const fs::path resolved = fs::canonical(*wine, ec);
        for (const fs::path& program : {*wine, ec ? *wine : resolved})
            candidates.push_back(program.parent_path().parent_path() / "share" / "wine" / "fonts");
    }
    std::vector<std::string> out;
    for (const fs::path& c : candidates) {
        std::error_code ec;
        if (!fs::is_directory(c, ec))
            continue;
        const std::string s = fs::weakly_canonical(c, ec).string();
        if (std::find(out.begin(), out.end(), s) == out.end())
            out.push_back(s);
    }
    return out;
}

} // namespace lx::platform
