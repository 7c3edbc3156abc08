#include "backup/MachineBounds.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <filesystem>

namespace lx::backup {

namespace fs = std::filesystem;

bool IsInsideMachine(const std::string& windowsPath) {
    const auto files = platform::FileSystem::current();
    if (!files)
        return false;
    std::error_code ec;
    const fs::path machine = fs::canonical(files->machineDir(), ec);
    if (ec)
        return false;
    // The deepest part of the path that exists, with every link in it resolved; what follows
    // it does not exist yet, so no link can lead elsewhere from there (".." is refused before).
    std::string path = windowsPath;
    while (!path.empty()) {
        DWORD error = 0;
        if (auto resolved = files->resolve(path, error); resolved && resolved->exists) {
            const fs::path real = fs::canonical(resolved->hostPath, ec);
            if (ec)
                return false;
            auto [m, r] = std::mismatch(machine.begin(), machine.end(), real.begin(), real.end());
            return m == machine.end();
        }
        const std::size_t cut = path.find_last_of('\\');
        if (cut == std::string::npos || cut < 2 || path.size() <= 3)
            return false;
        path.resize(cut == 2 ? 3 : cut); // "C:\" stays a drive root
    }
    return false;
}

} // namespace lx::backup
