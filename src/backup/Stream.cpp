#include "backup/Stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace lx::backup {

namespace {
std::atomic<std::uint64_t> nextStreamId{1};
}

Stream::Stream() : id_(nextStreamId++) {}

bool MemoryStream::Seek(std::int64_t position) {
    if (position < 0)
        return false;
    position_ = static_cast<std::size_t>(position);
    return true;
}

bool MemoryStream::SetSize(std::int64_t size) {
    if (size < 0)
        return false;
    bytes_.resize(static_cast<std::size_t>(size));
    position_ = std::min(position_, bytes_.size());
    return true;
}

std::size_t MemoryStream::Read(void* buffer, std::size_t count) {
    if (count == 0 || position_ >= bytes_.size())
        return 0;
    const std::size_t n = std::min(count, bytes_.size() - position_);
    std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

bool MemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0)
        return true;
    if (position_ > bytes_.size())
        bytes_.resize(position_);
    const std::size_t overlap = std::min(count, bytes_.size() - position_);
    std::memcpy(bytes_.data() + position_, buffer, overlap);
    bytes_.append(static_cast<const char*>(buffer) + overlap, count - overlap);
    position_ += count;
    return true;
}

} // namespace lx::backup
