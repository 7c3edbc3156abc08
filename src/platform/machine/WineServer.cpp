/*
 * Detects a running Wine server for a prefix by testing the fcntl lock on its server folder's
 * "lock" file, and builds the stop and wait helpers by polling that test. The server folder name
 * comes from the prefix folder's device and inode numbers. It is looked for under the per-user
 * folder in /tmp and, when the prefix's "wineserver" file names one, under that /tmp folder as
 * well.
 */
#include "platform/machine/WineServer.h"

#include "platform/system/HostProcess.h"

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lx::platform {

namespace {

// A running server holds a write lock on the "lock" file of its server folder.
bool lockHeld(const std::filesystem::path& lockFile) {
    // A lock file that is missing or cannot be opened counts as no server.
    int fd = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    // F_GETLK only asks; it takes no lock, and leaves l_type as F_UNLCK when no other process
    // holds a conflicting lock.
    bool held = ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

} // namespace

bool wineServerRunning(const std::filesystem::path& prefix) {
    struct stat st {};
    // A prefix that cannot be stat'd has no server.
    if (::stat(prefix.c_str(), &st) != 0)
        return false;
    // For example, device 0x803 and inode 0x1a2b give "server-803-1a2b"; two 16-digit hex numbers
    // plus the text fit well within 64 bytes.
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
    // Only a single path component is accepted, with no slash and neither "." nor "..", so the
    // candidate stays a direct child of /tmp.
    if (named && std::getline(named, tmpName) && !tmpName.empty() &&
        tmpName.find('/') == std::string::npos && tmpName != "." && tmpName != "..")
        candidates.push_back(std::filesystem::path("/tmp") / tmpName / serverDir);
    for (const auto& dir : candidates)
        if (lockHeld(dir / "lock"))
            return true;
    return false;
}

bool stopWineServer(const std::filesystem::path& prefix, std::chrono::milliseconds wait,
                    std::string& error) {
    const auto program = findHostProgram("wineserver");
    if (!program) {
        error = "wineserver was not found on this system";
        return false;
    }
    SpawnRequest request;
    request.argv = {program->string(), "-k"};
    request.setEnv = {{"WINEPREFIX", prefix.string()}};
    int spawnError = 0;
    if (!spawnHost(request, spawnError)) {
        error = "wineserver could not be started (error " + std::to_string(spawnError) + ")";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Polls every 100 ms; a server that ends only after the deadline still makes this return
    // false.
    while (wineServerRunning(prefix)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            error = "the Wine server of " + prefix.string() + " is still running";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

void waitForWineServer(const std::filesystem::path& prefix, const std::function<void()>& waiting) {
    bool told = false;
    // The callback runs at most once, and never when no server is running at the start.
    while (wineServerRunning(prefix)) {
        if (!told && waiting)
            waiting();
        told = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
}

} // namespace lx::platform
