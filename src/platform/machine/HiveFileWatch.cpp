#include "platform/machine/HiveFileWatch.h"

#include <array>
#include <string_view>
#include <sys/inotify.h>
#include <unistd.h>

namespace lx::platform {

namespace {

// Whatever replaces, rewrites, touches or removes a file in the folder.
constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF |
                                     IN_MOVE_SELF;

} // namespace

HiveFileWatch::HiveFileWatch(std::vector<std::filesystem::path> files) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (auto& file : files) {
        Watched w{std::move(file), -1};
        std::error_code ec;
        if (fd_ >= 0 && !std::filesystem::is_symlink(std::filesystem::symlink_status(w.file, ec))) {
            std::filesystem::path folder = w.file.parent_path();
            w.watch = inotify_add_watch(fd_, folder.empty() ? "." : folder.c_str(), kWatchMask);
        }
        files_.push_back(std::move(w));
    }
}

HiveFileWatch::~HiveFileWatch() {
    if (fd_ >= 0)
        close(fd_);
}

void HiveFileWatch::collect(std::vector<bool>& suspect) {
    suspect.resize(files_.size(), false);
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (files_[i].watch < 0)
            suspect[i] = true;
    if (fd_ < 0)
        return;
    alignas(inotify_event) std::array<char, 8192> buffer;
    for (;;) {
        const ssize_t n = read(fd_, buffer.data(), buffer.size());
        if (n <= 0)
            return; // EAGAIN: nothing pending
        for (ssize_t pos = 0; pos < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer.data() + pos);
            pos += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            const bool lost = ev->mask & IN_Q_OVERFLOW;
            // The folder itself went away or moved: its files are no longer watched.
            const bool gone = ev->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF);
            const std::string_view name = ev->len ? std::string_view(ev->name) : std::string_view();
            for (std::size_t i = 0; i < files_.size(); ++i) {
                Watched& w = files_[i];
                if (lost || (w.watch == ev->wd && (gone || name == w.file.filename().native())))
                    suspect[i] = true;
                if (gone && w.watch == ev->wd)
                    w.watch = -1;
            }
        }
    }
}

} // namespace lx::platform
