#pragma once
// Tells cheaply which hive files may have changed since the last look, so that a change to the
// registry need not stat every hive file first: inotify on the files' folders. A file it cannot
// watch (a symbolic link, whose target lies elsewhere; no inotify) may always have changed.

#include <filesystem>
#include <vector>

namespace lx::platform {

class HiveFileWatch {
public:
    explicit HiveFileWatch(std::vector<std::filesystem::path> files);
    ~HiveFileWatch();
    HiveFileWatch(const HiveFileWatch&) = delete;
    HiveFileWatch& operator=(const HiveFileWatch&) = delete;

    // Sets suspect[i] for each file i that may have changed since the last call (never clears
    // one). Not thread-safe: one caller at a time.
    void collect(std::vector<bool>& suspect);

private:
    struct Watched {
        std::filesystem::path file;
        int watch = -1; // of the file's folder; -1: not watched, always suspect
    };

    std::vector<Watched> files_;
    int fd_ = -1;
};

} // namespace lx::platform
