#include "platform/system/FileHandles.h"

#include "platform/files/OpenFileTable.h"

#include <unistd.h>

namespace lx::platform {

FileHandle::~FileHandle() {
    if (shareToken_)
        OpenFileTable::instance().close(shareToken_);
    if (fd_ >= 0)
        close(fd_);
}

const FindEntry* FindHandle::next() {
    std::lock_guard lock(mutex_);
    if (position_ >= entries_.size())
        return nullptr;
    return &entries_[position_++];
}

} // namespace lx::platform
