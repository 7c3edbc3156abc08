#include "platform/system/NamedMutex.h"

#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace lx::platform {

namespace {

std::mutex tableMutex;
std::map<std::string, std::weak_ptr<MutexObject>> namedMutexes;

// "Local\X" and "Global\X" name the same object here; other separators cannot be file names.
std::string lockFileName(std::string name) {
    for (const char* prefix : {"Local\\", "Global\\"})
        if (name.starts_with(prefix))
            name.erase(0, std::char_traits<char>::length(prefix));
    for (char& c : name)
        if (c == '\\' || c == '/' || c == '\0')
            c = '_';
    return name + ".lock";
}

} // namespace

MutexObject::~MutexObject() {
    if (lockFd_ >= 0)
        close(lockFd_); // releases the flock
}

bool MutexObject::attachLockFile(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    lockFd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ < 0)
        return true; // no lock to be had: behave as an in-process mutex
    lockHeld_ = flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
    return lockHeld_;
}

bool MutexObject::tryLockFile() const {
    if (!lockHeld_ && lockFd_ >= 0)
        lockHeld_ = flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
    return lockHeld_;
}

void MutexObject::takeOwnership(std::thread::id owner) {
    update([&] {
        owner_ = owner;
        count_ = 1;
    });
}

bool MutexObject::release(std::thread::id self) {
    bool ok = false;
    update([&] {
        if (count_ == 0 || owner_ != self)
            return;
        ok = true;
        if (--count_ == 0)
            owner_ = std::thread::id{};
    });
    return ok;
}

bool MutexObject::isSignalled(std::thread::id waiter) const {
    if (!tryLockFile())
        return false;
    return count_ == 0 || owner_ == waiter;
}

bool MutexObject::acquire(std::thread::id waiter) {
    owner_ = waiter;
    ++count_;
    return false;
}

std::optional<MutexOpen> openNamedMutex(const std::string& name, bool create,
                                        const std::optional<std::filesystem::path>& lockFolder) {
    if (name.empty())
        return MutexOpen{std::make_shared<MutexObject>(), false};
    std::lock_guard lock(tableMutex);
    if (auto it = namedMutexes.find(name); it != namedMutexes.end())
        if (auto existing = it->second.lock())
            return MutexOpen{existing, true};
    if (!create)
        return std::nullopt;
    auto object = std::make_shared<MutexObject>();
    bool existed = false;
    if (lockFolder)
        existed = !object->attachLockFile(*lockFolder / lockFileName(name));
    namedMutexes[name] = object;
    return MutexOpen{object, existed};
}

} // namespace lx::platform
