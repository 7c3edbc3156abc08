/*
 * Imitates a running wineserver for a prefix. The constructor names a folder after the prefix's
 * device and inode numbers in hex and creates it inside a fresh folder under /tmp. It writes that
 * fresh folder's name into the prefix's wineserver file, then forks a child that write-locks the
 * lock file there and sleeps out the lifetime; a pipe holds the constructor back until the lock is
 * taken. Stop, which the destructor also runs, kills and reaps the child and removes the folder.
 */
#pragma once
// A stand-in for a Wine server running on a prefix: a child process holding the lock file of
// the prefix's server folder, as wineserver does, until it is stopped or its time is up.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lx::test {

class FakeWineServer {
public:
    explicit FakeWineServer(const std::filesystem::path& prefix,
                            std::chrono::milliseconds lifetime = std::chrono::seconds(60)) {
        // If stat fails, the numbers stay zero and the folder is server-0-0.
        struct stat st {};
        ::stat(prefix.c_str(), &st);
        char serverDir[64];
        std::snprintf(serverDir, sizeof serverDir, "server-%llx-%llx",
                      static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino));
        // The process id and a counter shared by all instances keep each folder apart.
        tmp_ = std::filesystem::path("/tmp") / ("lumivex-test-wine-" + std::to_string(::getpid()) +
                                                "-" + std::to_string(++count()));
        std::filesystem::create_directories(tmp_ / serverDir);
        std::ofstream(prefix / "wineserver") << tmp_.filename().string();
        int ready[2];
        // Without the pipe no child starts, and Stop then only removes the folder.
        if (::pipe(ready) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open((tmp_ / serverDir / "lock").c_str(), O_RDWR | O_CREAT, 0600);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            ::fcntl(fd, F_SETLK, &fl);
            (void)!::write(ready[1], "x", 1);
            ::usleep(static_cast<useconds_t>(lifetime.count() * 1000));
            ::_exit(0);
        }
        char c;
        (void)!::read(ready[0], &c, 1);
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~FakeWineServer() { Stop(); }
    FakeWineServer(const FakeWineServer&) = delete;
    FakeWineServer& operator=(const FakeWineServer&) = delete;

    void Stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            // Marks the child as gone so that a later call does not kill it again.
            pid_ = -1;
        }
        std::error_code ec;
        std::filesystem::remove_all(tmp_, ec);
    }

private:
    static int& count() {
        static int n = 0;
        return n;
    }
    std::filesystem::path tmp_;
    pid_t pid_ = -1;
};

} // namespace lx::test
