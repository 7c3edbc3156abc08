#include "platform/hive/HiveText.h"

#include "platform/hive/HiveReader.h"
#include "platform/hive/HiveSaveHook.h"
#include "platform/hive/HiveWriter.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lx::platform {

namespace {

std::mutex hookMutex;
HiveSaveHook saveHook;

bool runHook(HiveSaveStep step, const std::filesystem::path& temp) {
    HiveSaveHook hook;
    {
        std::lock_guard lock(hookMutex);
        hook = saveHook;
    }
    return !hook || hook(step, temp);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }
    int get() const { return fd_; }
    // Closes now, reporting the error close() may give for buffered writes.
    bool close() {
        int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

class Mapping {
public:
    Mapping(void* base, std::size_t size) : base_(base), size_(size) {}
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() {
        if (base_ != MAP_FAILED)
            munmap(base_, size_);
    }
    bool ok() const { return base_ != MAP_FAILED; }
    const char* data() const { return static_cast<const char*>(base_); }
    // Gives back the pages before `upTo`; they are clean file pages, read again if needed.
    void release(const char* upTo) const {
        auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        auto length = static_cast<std::size_t>(upTo - data()) / page * page;
        if (length)
            madvise(base_, length, MADV_DONTNEED);
    }

private:
    void* base_;
    std::size_t size_;
};

HiveLoadResult ioFailure(const std::filesystem::path& file, const char* what) {
    HiveLoadResult r;
    r.error = file.string() + ":0: " + what + ": " + std::strerror(errno);
    return r;
}

// The file a save must replace: a symbolic link stays a link, its target is replaced.
std::filesystem::path saveTarget(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) {
        auto target = std::filesystem::canonical(file, ec);
        if (!ec)
            return target;
    }
    return file;
}

bool writeAll(int fd, std::string_view s) {
    while (!s.empty()) {
        ssize_t n = ::write(fd, s.data(), s.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        s.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool fail(std::string* error, const std::string& what) {
    if (error)
        *error = what;
    return false;
}

} // namespace

void setHiveSaveHook(HiveSaveHook hook) {
    std::lock_guard lock(hookMutex);
    saveHook = std::move(hook);
}

FileStamp fileStampOf(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return {};
    FileStamp s;
    s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    s.size = static_cast<std::uintmax_t>(st.st_size);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    return s;
}

static HiveLoadResult loadInto(std::string_view text, RegKey& mount, const std::string& fileName,
                               std::function<void(const char*)> release) {
    auto staging = std::make_shared<RegKey>(mount.name());
    hive::RootSection root;
    hive::HiveReader reader(text, fileName, std::move(release));
    HiveLoadResult result = reader.parse(*staging, root);
    if (!result.ok)
        return result;
    // Only now, with the whole file read, does the mount change.
    mount.replaceContentsWith(*staging);
    if (root.present)
        mount.lastWrite = root.lastWrite;
    mount.setClassName(staging->className());
    mount.isLink = staging->isLink;
    mount.grantedAccess = staging->grantedAccess;
    mount.setOtherOptions(staging->otherOptions());
    return result;
}

HiveLoadResult loadHiveText(std::string_view text, RegKey& mount, const std::string& fileName) {
    return loadInto(text, mount, fileName, {});
}

HiveLoadResult loadHiveFile(const std::filesystem::path& file, RegKey& mount) {
    // Non-blocking: opening a FIFO must not wait for a writer; only regular files are read (a
    // link to an endless device would be read without end).
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0)
        return ioFailure(file, "cannot open");
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return ioFailure(file, "cannot read");
    if (!S_ISREG(st.st_mode)) {
        HiveLoadResult r;
        r.error = file.string() + ":0: not a regular file";
        return r;
    }
    auto size = static_cast<std::size_t>(st.st_size);
    if (size == 0)
        return loadHiveText({}, mount, file.string());
    Mapping map(::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0), size);
    if (!map.ok()) {
        // Not mappable (a pipe, an odd file system): read it whole instead.
        std::string text;
        char buf[1 << 16];
        for (;;) {
            ssize_t n = ::read(fd.get(), buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return ioFailure(file, "cannot read");
            if (n == 0)
                break;
            text.append(buf, static_cast<std::size_t>(n));
        }
        return loadHiveText(text, mount, file.string());
    }
    madvise(const_cast<char*>(map.data()), size, MADV_SEQUENTIAL);
    return loadInto(std::string_view(map.data(), size), mount, file.string(),
                    [&map](const char* upTo) { map.release(upTo); });
}

std::string saveHiveText(const RegKey& mount, const HiveHeader& header) {
    std::string out;
    hive::HiveWriter writer([&out](std::string_view chunk) {
        out.append(chunk);
        return true;
    });
    writer.write(mount, header);
    return out;
}

bool saveHiveFile(const std::filesystem::path& file, const RegKey& mount, const HiveHeader& header,
                  std::string* error, const FileStamp* expected) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path target = saveTarget(file);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    // A hidden name of its own, so a temporary file left by a crash never passes for a hive.
    std::filesystem::path temp;
    FileDescriptor fd;
    for (;;) {
        temp = folder / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                         std::to_string(counter++) + ".tmp");
        fd.reset(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.get() >= 0)
            break;
        if (errno != EEXIST)
            return fail(error, temp.string() + ": " + std::strerror(errno));
    }
    struct TempGuard {
        const std::filesystem::path& path;
        bool keep = false;
        ~TempGuard() {
            if (!keep)
                ::unlink(path.c_str());
        }
    } guard{temp};

    struct stat old {};
    if (::stat(target.c_str(), &old) == 0)
        ::fchmod(fd.get(), old.st_mode & 07777);

    int writeErrno = 0;
    hive::HiveWriter writer([&](std::string_view chunk) {
        if (writeAll(fd.get(), chunk))
            return true;
        writeErrno = errno;
        return false;
    });
    if (!writer.write(mount, header))
        return fail(error, temp.string() + ": " + std::strerror(writeErrno));
    if (!runHook(HiveSaveStep::Written, temp))
        return fail(error, temp.string() + ": write interrupted");
    if (::fsync(fd.get()) != 0 || !fd.close())
        return fail(error, temp.string() + ": " + std::strerror(errno));
    if (!runHook(HiveSaveStep::BeforeRename, temp))
        return fail(error, temp.string() + ": save interrupted");
    if (expected && fileStampOf(target) != *expected)
        return fail(error, target.string() + ": changed on disk while it was being written");
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return fail(error, target.string() + ": " + std::strerror(errno));
    guard.keep = true;

    // Make the rename itself durable.
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return true;
}

} // namespace lx::platform
