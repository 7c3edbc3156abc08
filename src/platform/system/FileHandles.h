#pragma once
// The kernel objects behind file handles (CreateFileA) and directory searches (FindFirstFileA).

#include "platform/files/FileSystem.h"
#include "platform/registry/KernelObjects.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace lx::platform {

// An open host file; closes its descriptor and its share-mode entry when the last handle goes.
class FileHandle final : public Waitable {
public:
    FileHandle(int fd, std::string hostPath, bool read, bool write)
        : fd_(fd), hostPath_(std::move(hostPath)), read_(read), write_(write) {}
    ~FileHandle() override;

    int fd() const { return fd_; }
    const std::string& hostPath() const { return hostPath_; }
    bool canRead() const { return read_; }
    bool canWrite() const { return write_; }
    void setShareToken(std::uint64_t token) { shareToken_ = token; }

    // A file handle is signalled: its (synchronous) I/O is always complete.
    bool isSignalled(std::thread::id) const override { return true; }

private:
    int fd_;
    std::string hostPath_;
    bool read_;
    bool write_;
    std::uint64_t shareToken_ = 0;
};

// The entries of one directory search, handed out one by one.
class FindHandle final : public Waitable {
public:
    explicit FindHandle(std::vector<FindEntry> entries) : entries_(std::move(entries)) {}

    // The entry after the one handed out last (the first went out with FindFirstFile).
    const FindEntry* next();
    bool isSignalled(std::thread::id) const override { return false; }

private:
    std::mutex mutex_;
    std::vector<FindEntry> entries_;
    std::size_t position_ = 1;
};

} // namespace lx::platform
