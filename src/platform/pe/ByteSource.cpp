/*
 * Implements the bounds-checked reads. fits rejects any range that runs past the size, bytes
 * builds a string through the virtual read, memory sources copy directly, and host files are read
 * with pread in a loop.
 */
#include "platform/pe/ByteSource.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lx::platform::pe {

namespace {

bool fits(std::uint64_t offset, std::size_t length, std::uint64_t size) {
    // Checking offset <= size first and comparing against size - offset never overflows: on size
    // 20, offset 10 and length 2^64-5 fail instead of wrapping to a small end.
    return offset <= size && length <= size - offset;
}

} // namespace

std::optional<std::string> ByteSource::bytes(std::uint64_t offset, std::size_t length) const {
    if (!fits(offset, length, size()))
        return std::nullopt;
    std::string out(length, '\0');
    // A zero-length range inside the size gives an empty string without calling read.
    if (length != 0 && !read(offset, length, out.data()))
        return std::nullopt;
    return out;
}

bool MemoryBytes::read(std::uint64_t offset, std::size_t length, void* out) const {
    if (!fits(offset, length, data_.size()))
        return false;
    if (length != 0)
        std::memcpy(out, data_.data() + offset, length);
    return true;
}

HostFileBytes::HostFileBytes(const std::string& hostPath) {
    fd_ = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    struct stat st {};
    // Directories, devices and other non-regular files leave the object unopened, with isOpen
    // false and size 0.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    size_ = static_cast<std::uint64_t>(st.st_size);
}

HostFileBytes::~HostFileBytes() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool HostFileBytes::read(std::uint64_t offset, std::size_t length, void* out) const {
    if (fd_ < 0 || !fits(offset, length, size_))
        return false;
    auto* dst = static_cast<char*>(out);
    std::size_t done = 0;
    while (done < length) {
        // pread may return fewer bytes than asked, so the loop continues from where the last call
        // stopped.
        const ssize_t n =
            ::pread(fd_, dst + done, length - done, static_cast<off_t>(offset + done));
        // An interrupted call is retried at the same position.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // error, or the file shrank under us
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace lx::platform::pe
