/*
 * Takes and drops an exclusive flock on the lock file, retrying with growing pauses until a
 * deadline. The descriptor is opened on the first acquire and kept until destruction, so release
 * only unlocks and a later acquire reuses it. held_ tells whether this object owns the lock now.
 */
#include "platform/machine/MachineLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace lx::platform {

MachineLock::MachineLock(std::filesystem::path stateDir) : file_(std::move(stateDir) / kFileName) {}

// Unlocks before closing, so the lock is dropped even while the descriptor is still open.
MachineLock::~MachineLock() {
    release();
    if (fd_ >= 0)
        ::close(fd_);
}

bool MachineLock::acquire(std::chrono::milliseconds wait, std::string& error) {
    if (held_)
        return true;
    if (fd_ < 0) {
        std::error_code ec;
        // A failure here is not reported by itself; the open below fails and names the file
        // instead.
        std::filesystem::create_directories(file_.parent_path(), ec);
        fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            error = file_.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // Pauses go 1, 2, 4, 8, 16, then 20 ms each time, so a short wait polls quickly and a long one
    // costs little.
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return true;
        }
        // EWOULDBLOCK means another holder and EINTR an interrupted call; both retry until the
        // deadline, while any other errno fails at once.
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error = file_.string() + ": " + std::strerror(errno);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error = "another Lumivex program is changing this machine (it holds " + file_.string() +
                    "); try again when it has finished";
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

void MachineLock::release() {
    if (held_ && fd_ >= 0)
        ::flock(fd_, LOCK_UN);
    held_ = false;
}

} // namespace lx::platform
