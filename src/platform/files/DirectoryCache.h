#pragma once
// Cached host directory listings, so that resolving a Windows path on a warm cache costs hash
// look-ups and no system call per component. A listing is dropped when its folder changes:
// inotify reports the change (read without blocking at the start of each resolution); a folder
// that cannot be watched is checked against its modification time instead. Writes made through
// the machine drop the listings they touch at once.

#include <cstdint>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lx::platform {

struct NoCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept;
};
struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};

struct DirEntry {
    std::string name;
    unsigned char type = DT_UNKNOWN; // DT_DIR, DT_REG, DT_LNK, ... as readdir gives it
};

// One folder's entries, sorted case-insensitively (ties by exact name), without "." and "..".
class Listing {
public:
    explicit Listing(std::vector<DirEntry> entries);

    const std::vector<DirEntry>& entries() const { return entries_; }
    // The entry a Windows name component reaches: the exact name first, then the first name
    // equal ignoring case, then (when the component holds '~') a generated short name.
    const DirEntry* find(std::string_view component) const;
    // Generated 8.3 names, one per entry (computed on first use).
    const std::vector<std::string>& shortNames() const;

private:
    friend class DirectoryCache;

    std::vector<DirEntry> entries_;
    // Open-addressing index over the names folded to lower case: slot -> first entry of its
    // run + 1 (entries equal ignoring case are adjacent), 0 for an empty slot.
    std::vector<std::uint64_t> hashes_;
    std::vector<std::uint32_t> slots_;
    // Cache links, touched only with the cache's lock held: the listing of each sub-folder
    // entry once resolved, and whether this listing is still the cached one.
    mutable std::vector<std::shared_ptr<const Listing>> children_;
    mutable bool valid_ = true;
    mutable bool watched_ = false;
    mutable std::once_flag shortOnce_;
    mutable std::vector<std::string> shortNames_;
    mutable std::unordered_map<std::string_view, std::uint32_t, NoCaseHash, NoCaseEqual> short_;
};

class DirectoryCache {
public:
    DirectoryCache();
    ~DirectoryCache();
    DirectoryCache(const DirectoryCache&) = delete;
    DirectoryCache& operator=(const DirectoryCache&) = delete;

    // Holds the cache for one resolution; pending change reports are applied when it starts.
    class Session {
    public:
        explicit Session(DirectoryCache& cache);
        // The listing of a host folder, read when not cached; null when it cannot be read.
        std::shared_ptr<const Listing> listing(const std::string& hostDir);
        // The listing of `parent`'s entry, through the link the parent keeps to it while that
        // listing stays valid; else read by host path (`hostDir()` builds it). The result lives
        // while `parent` does and the session lasts.
        template <class HostDir>
        const Listing* child(const Listing& parent, const DirEntry& entry, HostDir&& hostDir) {
            const auto index = static_cast<std::size_t>(&entry - parent.entries_.data());
            if (parent.children_.empty())
                parent.children_.resize(parent.entries_.size());
            auto& slot = parent.children_[index];
            if (!(slot && slot->valid_ && slot->watched_))
                slot = cache_.listingLocked(hostDir());
            return slot.get();
        }

    private:
        DirectoryCache& cache_;
        std::unique_lock<std::mutex> lock_;
    };

    // Drops the listing of one folder (after a write in it).
    void invalidate(const std::string& hostDir);
    // Drops the listing of a folder and of everything below it (after it was moved or removed).
    void invalidateTree(const std::string& hostDir);
    void clear();

    bool usesChangeReports() const { return notifyFd_ >= 0; }

private:
    struct Cached {
        std::shared_ptr<const Listing> listing;
        int watch = -1;           // inotify watch, or -1: validated by modification time
        std::int64_t mtimeNs = 0; // for unwatched folders
        std::uint64_t inode = 0;
    };

    void drainLocked();
    void eraseLocked(const std::string& hostDir);
    void clearLocked();
    std::shared_ptr<const Listing> listingLocked(const std::string& hostDir);

    std::mutex mutex_;
    int notifyFd_ = -1;
    std::unordered_map<std::string, Cached> cache_;
    std::unordered_map<int, std::unordered_set<std::string>> watches_;
};

} // namespace lx::platform
