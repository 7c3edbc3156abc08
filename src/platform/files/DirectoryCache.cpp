#include "platform/files/DirectoryCache.h"

#include "platform/files/ShortName.h"
#include "platform/text/Encoding.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lx::platform {

namespace {

constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                     IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Past this many cached folders the cache starts again, so memory stays bounded.
constexpr std::size_t kMaxCachedFolders = 200'000;

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

inline char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

inline std::uint64_t foldedHash(std::string_view s) {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(lower(c));
        h *= 1099511628211ull;
    }
    return h ^ (h >> 29);
}

inline bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

std::int64_t mtimeNs(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

} // namespace

std::size_t NoCaseHash::operator()(std::string_view s) const noexcept {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(text::asciiLower(c));
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

bool NoCaseEqual::operator()(std::string_view a, std::string_view b) const noexcept {
    return text::equalsNoCase(a, b);
}

Listing::Listing(std::vector<DirEntry> entries) : entries_(std::move(entries)) {
    std::sort(entries_.begin(), entries_.end(), [](const DirEntry& a, const DirEntry& b) {
        const int c = text::compareNoCase(a.name, b.name);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    std::size_t capacity = 8;
    while (capacity < entries_.size() * 2)
        capacity *= 2;
    slots_.assign(capacity, 0);
    hashes_.resize(entries_.size());
    const std::size_t mask = capacity - 1;
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
        hashes_[i] = foldedHash(entries_[i].name);
        if (i > 0 && sameIgnoringCase(entries_[i - 1].name, entries_[i].name))
            continue; // only the first of a run is indexed
        std::size_t slot = hashes_[i] & mask;
        while (slots_[slot] != 0)
            slot = (slot + 1) & mask;
        slots_[slot] = i + 1;
    }
}

const std::vector<std::string>& Listing::shortNames() const {
    std::call_once(shortOnce_, [this] {
        std::vector<std::string> names;
        names.reserve(entries_.size());
        for (const auto& e : entries_)
            names.push_back(e.name);
        shortNames_ = makeShortNames(names);
        for (std::uint32_t i = 0; i < shortNames_.size(); ++i)
            short_.emplace(shortNames_[i], i);
    });
    return shortNames_;
}

const DirEntry* Listing::find(std::string_view component) const {
    const std::uint64_t h = foldedHash(component);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = h & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
        const std::size_t first = slots_[slot] - 1;
        if (hashes_[first] != h || !sameIgnoringCase(entries_[first].name, component))
            continue;
        // The exact name first, else the first of the names equal ignoring case.
        for (std::size_t i = first;
             i < entries_.size() && sameIgnoringCase(entries_[i].name, component); ++i)
            if (entries_[i].name == component)
                return &entries_[i];
        return &entries_[first];
    }
    if (component.find('~') != std::string_view::npos) {
        shortNames();
        if (auto it = short_.find(component); it != short_.end())
            return &entries_[it->second];
    }
    return nullptr;
}

DirectoryCache::DirectoryCache() {
    notifyFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

DirectoryCache::~DirectoryCache() {
    if (notifyFd_ >= 0)
        close(notifyFd_);
}

DirectoryCache::Session::Session(DirectoryCache& cache) : cache_(cache), lock_(cache.mutex_) {
    cache_.drainLocked();
}

std::shared_ptr<const Listing> DirectoryCache::Session::listing(const std::string& hostDir) {
    return cache_.listingLocked(hostDir);
}

void DirectoryCache::invalidate(const std::string& hostDir) {
    std::lock_guard lock(mutex_);
    eraseLocked(hostDir);
}

void DirectoryCache::invalidateTree(const std::string& hostDir) {
    std::lock_guard lock(mutex_);
    const std::string prefix = hostDir + "/";
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->first == hostDir || it->first.starts_with(prefix)) {
            it->second.listing->valid_ = false;
            it = cache_.erase(it);
        } else
            ++it;
    }
}

void DirectoryCache::clear() {
    std::lock_guard lock(mutex_);
    clearLocked();
}

void DirectoryCache::eraseLocked(const std::string& hostDir) {
    if (auto it = cache_.find(hostDir); it != cache_.end()) {
        it->second.listing->valid_ = false;
        cache_.erase(it);
    }
}

void DirectoryCache::clearLocked() {
    for (auto& [key, cached] : cache_)
        cached.listing->valid_ = false;
    cache_.clear();
    if (notifyFd_ >= 0)
        for (const auto& [wd, keys] : watches_)
            inotify_rm_watch(notifyFd_, wd);
    watches_.clear();
}

void DirectoryCache::drainLocked() {
    if (notifyFd_ < 0)
        return;
    alignas(inotify_event) std::array<char, 16384> buffer;
    for (;;) {
        const ssize_t n = read(notifyFd_, buffer.data(), buffer.size());
        if (n <= 0)
            return; // EAGAIN: nothing pending
        for (ssize_t pos = 0; pos < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buffer.data() + pos);
            pos += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            if (ev->mask & IN_Q_OVERFLOW) {
                clearLocked();
                continue;
            }
            auto it = watches_.find(ev->wd);
            if (it == watches_.end())
                continue;
            for (const auto& key : it->second)
                eraseLocked(key);
            if (!(ev->mask & IN_IGNORED))
                inotify_rm_watch(notifyFd_, ev->wd);
            watches_.erase(it);
        }
    }
}

std::shared_ptr<const Listing> DirectoryCache::listingLocked(const std::string& hostDir) {
    if (auto it = cache_.find(hostDir); it != cache_.end()) {
        if (it->second.watch >= 0)
            return it->second.listing;
        struct stat st {};
        if (stat(hostDir.c_str(), &st) == 0 && mtimeNs(st) == it->second.mtimeNs &&
            st.st_ino == it->second.inode)
            return it->second.listing;
        it->second.listing->valid_ = false;
        cache_.erase(it);
    }
    if (cache_.size() >= kMaxCachedFolders)
        clearLocked();

    // Watch before reading, so that a change made while reading is not missed.
    int wd = -1;
    if (notifyFd_ >= 0) {
        wd = inotify_add_watch(notifyFd_, hostDir.c_str(), kWatchMask);
        if (wd < 0 && (errno == ENOENT || errno == ENOTDIR))
            return nullptr;
    }
    Cached cached;
    cached.watch = wd;
    if (wd < 0) {
        struct stat st {};
        if (stat(hostDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return nullptr;
        cached.mtimeNs = mtimeNs(st);
        cached.inode = st.st_ino;
    }

    std::unique_ptr<DIR, DirCloser> dir(opendir(hostDir.c_str()));
    if (!dir) {
        if (wd >= 0 && !watches_.contains(wd))
            inotify_rm_watch(notifyFd_, wd);
        return nullptr;
    }
    std::vector<DirEntry> entries;
    while (const dirent* d = readdir(dir.get())) {
        const std::string_view name = d->d_name;
        if (name == "." || name == "..")
            continue;
        entries.push_back(DirEntry{std::string(name), d->d_type});
    }
    auto fresh = std::make_shared<Listing>(std::move(entries));
    fresh->watched_ = wd >= 0;
    cached.listing = std::move(fresh);
    if (wd >= 0)
        watches_[wd].insert(hostDir);
    auto listing = cached.listing;
    cache_[hostDir] = std::move(cached);
    return listing;
}

} // namespace lx::platform
