#include "platform/files/OpenFileTable.h"

namespace lx::platform {

namespace {

constexpr DWORD kShareRead = 0x1;
constexpr DWORD kShareWrite = 0x2;
constexpr DWORD kShareDelete = 0x4;
// Data rights as the sharing check sees them: read data / execute, write / append data, delete.
constexpr DWORD kReadRights = 0x80000000u | 0x20000000u | 0x10000000u | 0x0001 | 0x0020;
constexpr DWORD kWriteRights = 0x40000000u | 0x10000000u | 0x0002 | 0x0004;
constexpr DWORD kDeleteRights = 0x00010000u | 0x10000000u;

bool conflicts(DWORD accessA, DWORD shareA, DWORD accessB, DWORD shareB) {
    auto refuses = [](DWORD access, DWORD share) {
        return ((access & kReadRights) && !(share & kShareRead)) ||
               ((access & kWriteRights) && !(share & kShareWrite)) ||
               ((access & kDeleteRights) && !(share & kShareDelete));
    };
    return refuses(accessA, shareB) || refuses(accessB, shareA);
}

} // namespace

OpenFileTable& OpenFileTable::instance() {
    static OpenFileTable table;
    return table;
}

std::uint64_t OpenFileTable::tryOpen(FileId id, DWORD access, DWORD share) {
    std::lock_guard lock(mutex_);
    auto [first, last] = byFile_.equal_range(id);
    for (auto it = first; it != last; ++it) {
        const Open& held = opens_.at(it->second);
        if (conflicts(access, share, held.access, held.share))
            return 0;
    }
    const std::uint64_t token = next_++;
    opens_.emplace(token, Open{id, access, share});
    byFile_.emplace(id, token);
    return token;
}

void OpenFileTable::close(std::uint64_t token) {
    std::lock_guard lock(mutex_);
    auto it = opens_.find(token);
    if (it == opens_.end())
        return;
    auto [first, last] = byFile_.equal_range(it->second.id);
    for (auto f = first; f != last; ++f)
        if (f->second == token) {
            byFile_.erase(f);
            break;
        }
    opens_.erase(it);
}

bool OpenFileTable::allowsDelete(FileId id) const {
    std::lock_guard lock(mutex_);
    auto [first, last] = byFile_.equal_range(id);
    for (auto it = first; it != last; ++it)
        if (!(opens_.at(it->second).share & kShareDelete))
            return false;
    return true;
}

} // namespace lx::platform
