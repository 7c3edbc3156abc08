#pragma once
// The files this process holds open, with the access and sharing each open asked for, so that
// opens, deletes and moves honour Windows' share modes between handles of this process.

#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <sys/types.h>
#include <utility>

namespace lx::platform {

class OpenFileTable {
public:
    static OpenFileTable& instance();

    using FileId = std::pair<dev_t, ino_t>;

    // Registers an open (access: GENERIC_READ/WRITE or specific rights, DELETE; share:
    // FILE_SHARE_*). Returns 0 (a sharing violation) when it conflicts with an open already held.
    std::uint64_t tryOpen(FileId id, DWORD access, DWORD share);
    void close(std::uint64_t token);
    // Whether deleting or renaming the file is allowed (every open shares delete).
    bool allowsDelete(FileId id) const;

private:
    struct Open {
        FileId id;
        DWORD access;
        DWORD share;
    };
    mutable std::mutex mutex_;
    std::multimap<FileId, std::uint64_t> byFile_;
    std::map<std::uint64_t, Open> opens_;
    std::uint64_t next_ = 1;
};

} // namespace lx::platform
