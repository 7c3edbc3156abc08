#include "platform/machine/WineServer.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lx::platform {

namespace {

// A running server holds a write lock on the "lock" file of its server folder.
bool lockHeld(const std::filesystem::path& lockFile) {
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    bool held = ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace

bool wineServerRunning(const std::filesystem::path& prefix) {
    struct stat st {};
    if (::stat(prefix.c_str(), &st) != 0)
        return false;
    char serverDir[64];
    std::snprintf(serverDir, sizeof serverDir, "server-%llx-%llx",
                  static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));

    // Upstream Wine keeps the server folder in /tmp/.wine-<uid>; some builds in a folder of
    // /tmp whose name the prefix's "wineserver" file holds.
    std::vector<std::filesystem::path> candidates = {
        std::filesystem::path("/tmp") / (".wine-" + std::to_string(::getuid())) / serverDir};
    std::ifstream named(prefix / "wineserver");
    std::string tmpName;
    if (named && std::getline(named, tmpName) && !tmpName.empty() &&
        tmpName.find('/') == std::string::npos && tmpName != "." && tmpName != "..")
        candidates.push_back(std::filesystem::path("/tmp") / tmpName / serverDir);
    for (const auto& dir : candidates)
        if (lockHeld(dir / "lock"))
            return true;
    return false;
}

} // namespace lx::platform
