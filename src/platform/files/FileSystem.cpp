#include "platform/files/FileSystem.h"

#include "platform/files/FileTimes.h"
#include "platform/files/OpenFileTable.h"
#include "platform/files/ShortName.h"
#include "platform/files/Wildcard.h"
#include "platform/text/Encoding.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace lx::platform {

namespace {

constexpr DWORD kAttrReadOnly = 0x01;
constexpr DWORD kAttrHidden = 0x02;
constexpr DWORD kAttrDirectory = 0x10;
constexpr DWORD kAttrArchive = 0x20;
constexpr DWORD kMoveReplaceExisting = 0x1;
constexpr DWORD kMoveCopyAllowed = 0x2;
constexpr DWORD kMoveDelayUntilReboot = 0x4;

std::shared_mutex currentMutex;
std::shared_ptr<FileSystem> currentFs;
thread_local bool redirectionEnabled = true;

bool hasWriteBit(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// Folders of system32 that a 32-bit process still reaches unredirected.
bool isRedirectionException(const std::vector<std::string>& comps, std::size_t next) {
    if (next >= comps.size())
        return false;
    const std::string& c = comps[next];
    if (text::equalsNoCase(c, "catroot") || text::equalsNoCase(c, "catroot2") ||
        text::equalsNoCase(c, "logfiles") || text::equalsNoCase(c, "spool"))
        return true;
    return text::equalsNoCase(c, "drivers") && next + 1 < comps.size() &&
           text::equalsNoCase(comps[next + 1], "etc");
}

std::optional<OpenFileTable::FileId> fileIdOf(const std::string& hostPath) {
    struct stat st {};
    if (stat(hostPath.c_str(), &st) != 0)
        return std::nullopt;
    return OpenFileTable::FileId{st.st_dev, st.st_ino};
}

DWORD copyContents(const std::string& from, const std::string& to, bool failIfExists) {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errorFromErrno(errno);
    struct stat st {};
    fstat(in, &st);
    const int out = open(
        to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0), 0666);
    if (out < 0) {
        const int err = errno;
        close(in);
        return err == EEXIST ? static_cast<DWORD>(ERROR_FILE_EXISTS) : errorFromErrno(err);
    }
    DWORD result = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0) {
            result = errorFromErrno(errno);
            break;
        }
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = write(out, buffer + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                result = errorFromErrno(errno);
                break;
            }
            done += w;
        }
        if (result)
            break;
    }
    if (!result) {
        // CopyFile keeps the times and the read-only state of the original.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        futimens(out, times);
        fchmod(out, st.st_mode & 07777);
    }
    close(in);
    if (close(out) != 0 && !result)
        result = errorFromErrno(errno);
    if (result)
        unlink(to.c_str());
    return result;
}

} // namespace

DWORD errorFromErrno(int err) {
    switch (err) {
    case 0:
        return 0;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EBUSY:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case ENOSPC:
        return 112; // ERROR_DISK_FULL
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

FileSystem::FileSystem(std::filesystem::path machineDir, MachineArch arch)
    : machineDir_(std::move(machineDir)), dosDevices_((machineDir_ / "dosdevices").string()),
      arch_(arch) {
    windowsDir_ = *WinPath::parse("C:\\windows");
    currentDir_ = *WinPath::parse("C:\\");
}

std::shared_ptr<FileSystem> FileSystem::current() {
    std::shared_lock lock(currentMutex);
    return currentFs;
}

void FileSystem::setCurrent(std::shared_ptr<FileSystem> fs) {
    std::unique_lock lock(currentMutex);
    currentFs = std::move(fs);
}

bool FileSystem::threadRedirectionEnabled() {
    return redirectionEnabled;
}

void FileSystem::setThreadRedirectionEnabled(bool enabled) {
    redirectionEnabled = enabled;
}

void FileSystem::setWindowsDirectory(std::string_view windowsDir) {
    auto parsed = WinPath::parse(windowsDir);
    if (!parsed)
        return;
    std::unique_lock lock(stateMutex_);
    windowsDir_ = std::move(*parsed);
}

std::string FileSystem::windowsDirectory() const {
    std::shared_lock lock(stateMutex_);
    return windowsDir_.text();
}

std::string FileSystem::currentDirectory() const {
    std::shared_lock lock(stateMutex_);
    return currentDir_.text();
}

DWORD FileSystem::setCurrentDirectory(std::string_view path) {
    DWORD error = 0;
    auto parsed = parse(path);
    if (!parsed)
        return ERROR_PATH_NOT_FOUND;
    auto r = resolve(*parsed, error);
    if (!r || !r->exists)
        return error ? (error == ERROR_FILE_NOT_FOUND ? ERROR_FILE_NOT_FOUND : error)
                     : ERROR_FILE_NOT_FOUND;
    if (!r->isDirectory)
        return ERROR_DIRECTORY;
    parsed->trailingSeparator = false;
    std::unique_lock lock(stateMutex_);
    currentDir_ = std::move(*parsed);
    return 0;
}

std::vector<char> FileSystem::driveLetters() const {
    std::vector<char> letters;
    DirectoryCache::Session session(cache_);
    auto listing = session.listing(dosDevices_);
    if (!listing)
        return letters;
    for (const auto& e : listing->entries()) {
        if (e.name.size() == 2 && e.name[1] == ':') {
            const char letter = text::asciiUpper(e.name[0]);
            if (letter >= 'A' && letter <= 'Z' && session.listing(dosDevices_ + "/" + e.name))
                letters.push_back(letter);
        }
    }
    std::sort(letters.begin(), letters.end());
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
    return letters;
}

std::optional<std::string> FileSystem::driveRoot(char letter) const {
    DirectoryCache::Session session(cache_);
    auto listing = session.listing(dosDevices_);
    if (!listing)
        return std::nullopt;
    const char name[] = {text::asciiLower(letter), ':', '\0'};
    const DirEntry* e = listing->find(name);
    if (!e)
        return std::nullopt;
    std::string root = dosDevices_ + "/" + e->name;
    if (!session.listing(root))
        return std::nullopt;
    return root;
}

std::optional<std::filesystem::path> FileSystem::driveTarget(char letter) const {
    auto root = driveRoot(letter);
    if (!root)
        return std::nullopt;
    std::error_code ec;
    auto target = std::filesystem::canonical(*root, ec);
    if (ec)
        return std::nullopt;
    return target;
}

std::optional<std::string> FileSystem::deviceName(char letter) const {
    const auto letters = driveLetters();
    const auto it = std::find(letters.begin(), letters.end(), text::asciiUpper(letter));
    if (it == letters.end())
        return std::nullopt;
    return "\\Device\\HarddiskVolume" + std::to_string(it - letters.begin() + 1);
}

std::optional<WinPath> FileSystem::parse(std::string_view path, bool keepLastAsWritten) const {
    std::optional<WinPath> parsed;
    {
        std::shared_lock lock(stateMutex_);
        parsed = WinPath::parse(path, currentDir_, keepLastAsWritten);
    }
    if (!parsed)
        return std::nullopt;
    return redirect(std::move(*parsed));
}

WinPath FileSystem::redirect(WinPath path) const {
    if (!redirects())
        return path;
    std::shared_lock lock(stateMutex_);
    const auto& win = windowsDir_.components;
    const std::size_t at = win.size();
    if (path.drive != windowsDir_.drive || path.components.size() <= at)
        return path;
    for (std::size_t i = 0; i < at; ++i)
        if (!text::equalsNoCase(path.components[i], win[i]))
            return path;
    std::string& folder = path.components[at];
    if (text::equalsNoCase(folder, "system32")) {
        if (!isRedirectionException(path.components, at + 1))
            folder = "SysWOW64";
    } else if (text::equalsNoCase(folder, "sysnative")) {
        folder = "system32";
    }
    return path;
}

std::optional<Resolved> FileSystem::resolveLocked(DirectoryCache::Session& session,
                                                  const WinPath& path, DWORD& error,
                                                  bool needHostPath) const {
    auto drives = session.listing(dosDevices_);
    const char driveName[] = {text::asciiLower(path.drive), ':', '\0'};
    const DirEntry* drive = drives ? drives->find(driveName) : nullptr;
    if (!drive) {
        error = ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    const auto& comps = path.components;
    // The entries met so far; their host path is built only when it is needed.
    std::vector<const DirEntry*> chain;
    chain.reserve(comps.size() + 1);
    chain.push_back(drive);
    auto hostPath = [&] {
        std::string host;
        host.reserve(dosDevices_.size() + 96);
        host = dosDevices_;
        for (const DirEntry* e : chain) {
            host += '/';
            host += e->name;
        }
        return host;
    };

    const Listing* listing = session.child(*drives, *drive, hostPath);
    if (!listing) {
        error = ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    Resolved r;
    if (comps.empty()) {
        r.exists = r.isDirectory = true;
        if (needHostPath)
            r.hostPath = hostPath();
        return r;
    }
    for (std::size_t i = 0; i < comps.size(); ++i) {
        const bool last = i + 1 == comps.size();
        const DirEntry* e = listing->find(comps[i]);
        if (!e) {
            if (!last) {
                error = ERROR_PATH_NOT_FOUND;
                return std::nullopt;
            }
            if (auto font = sharedFontLocked(session, path)) {
                r.exists = true;
                r.name = comps[i];
                r.hostPath = std::move(*font);
                error = 0;
                return r;
            }
            error = ERROR_FILE_NOT_FOUND;
            if (needHostPath)
                r.hostPath = hostPath() + "/" + comps[i];
            r.name = comps[i];
            return r;
        }
        chain.push_back(e);
        if (!last) {
            if (e->type == DT_REG) {
                error = ERROR_PATH_NOT_FOUND;
                return std::nullopt;
            }
            listing = session.child(*listing, *e, hostPath);
            if (!listing) {
                error = ERROR_PATH_NOT_FOUND;
                return std::nullopt;
            }
            continue;
        }
        r.name = e->name;
        if (e->type == DT_DIR || e->type == DT_REG) {
            r.exists = true;
            r.isDirectory = e->type == DT_DIR;
            if (needHostPath)
                r.hostPath = hostPath();
        } else {
            r.hostPath = hostPath();
            struct stat st {};
            if (stat(r.hostPath.c_str(), &st) == 0) {
                r.exists = true;
                r.isDirectory = S_ISDIR(st.st_mode);
            } else {
                error = ERROR_FILE_NOT_FOUND; // a link that leads nowhere
            }
        }
    }
    if (r.exists && path.trailingSeparator && !r.isDirectory) {
        error = ERROR_INVALID_NAME;
        return std::nullopt;
    }
    if (r.exists)
        error = 0;
    return r;
}

void FileSystem::setSharedFontFolders(std::vector<std::string> hostDirs) {
    std::unique_lock lock(stateMutex_);
    sharedFonts_ = std::move(hostDirs);
}

std::optional<std::string> FileSystem::sharedFontLocked(DirectoryCache::Session& session,
                                                        const WinPath& path) const {
    std::shared_lock lock(stateMutex_);
    if (sharedFonts_.empty())
        return std::nullopt;
    const auto& win = windowsDir_.components;
    const auto& comps = path.components;
    if (path.drive != windowsDir_.drive || comps.size() != win.size() + 2 ||
        !text::equalsNoCase(comps[win.size()], "Fonts"))
        return std::nullopt;
    for (std::size_t i = 0; i < win.size(); ++i)
        if (!text::equalsNoCase(comps[i], win[i]))
            return std::nullopt;
    for (const std::string& dir : sharedFonts_) {
        const auto listing = session.listing(dir);
        const DirEntry* e = listing ? listing->find(comps.back()) : nullptr;
        if (!e)
            continue;
        // Fonts only: a file, or a link to one (Debian links them from the fonts packages).
        std::string host = dir + "/" + e->name;
        struct stat st {};
        if (stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            return host;
    }
    return std::nullopt;
}

std::optional<Resolved> FileSystem::resolve(const WinPath& path, DWORD& error) const {
    DirectoryCache::Session session(cache_);
    return resolveLocked(session, path, error);
}

std::optional<Resolved> FileSystem::resolve(std::string_view path, DWORD& error) const {
    auto parsed = parse(path);
    if (!parsed) {
        error = ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    return resolve(*parsed, error);
}

std::optional<std::string> FileSystem::toHost(std::string_view path) const {
    DWORD error = 0;
    auto r = resolve(path, error);
    if (!r || !r->exists)
        return std::nullopt;
    return std::move(r->hostPath);
}

bool FileSystem::exists(std::string_view path) const {
    auto parsed = parse(path);
    if (!parsed)
        return false;
    DWORD error = 0;
    DirectoryCache::Session session(cache_);
    auto r = resolveLocked(session, *parsed, error, false);
    return r && r->exists;
}

std::optional<std::string> FileSystem::toWindows(const std::filesystem::path& hostPath) const {
    std::error_code ec;
    const auto target = std::filesystem::weakly_canonical(std::filesystem::absolute(hostPath), ec);
    if (ec)
        return std::nullopt;
    std::optional<char> best;
    std::filesystem::path bestRoot;
    for (char letter : driveLetters()) {
        auto root = driveTarget(letter);
        if (!root)
            continue;
        auto mismatch = std::mismatch(root->begin(), root->end(), target.begin(), target.end());
        const bool prefix = mismatch.first == root->end() ||
                            (std::next(mismatch.first) == root->end() && mismatch.first->empty());
        if (!prefix)
            continue;
        if (!best || root->native().size() > bestRoot.native().size()) {
            best = letter;
            bestRoot = *root;
        }
    }
    if (!best)
        return std::nullopt;
    std::string result{*best, ':', '\\'};
    const auto rel = target.lexically_relative(bestRoot);
    bool first = true;
    for (const auto& part : rel) {
        const auto s = part.string();
        if (s.empty() || s == ".")
            continue;
        if (!first)
            result += '\\';
        result += s;
        first = false;
    }
    return result;
}

std::optional<FileInfo> FileSystem::hostInfo(const std::string& hostPath, std::string_view name) {
    struct statx stx {};
    if (statx(AT_FDCWD, hostPath.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0)
        return std::nullopt;
    FileInfo info;
    const bool dir = S_ISDIR(stx.stx_mode);
    info.attributes = dir ? kAttrDirectory : kAttrArchive;
    if (!hasWriteBit(stx.stx_mode))
        info.attributes |= kAttrReadOnly;
    if (!name.empty() && name.front() == '.' && name != "." && name != "..")
        info.attributes |= kAttrHidden;
    info.size = dir ? 0 : stx.stx_size;
    auto ft = [](const statx_timestamp& t) {
        return fileTimeFromTimespec(timespec{static_cast<time_t>(t.tv_sec), t.tv_nsec});
    };
    info.lastWriteTime = ft(stx.stx_mtime);
    info.lastAccessTime = ft(stx.stx_atime);
    info.creationTime = (stx.stx_mask & STATX_BTIME) ? ft(stx.stx_btime) : ft(stx.stx_ctime);
    return info;
}

std::optional<FileInfo> FileSystem::info(std::string_view path, DWORD& error) const {
    auto r = resolve(path, error);
    if (!r)
        return std::nullopt;
    if (!r->exists) {
        error = ERROR_FILE_NOT_FOUND;
        return std::nullopt;
    }
    auto info = hostInfo(r->hostPath, r->name);
    if (!info)
        error = ERROR_FILE_NOT_FOUND;
    return info;
}

namespace {

// Walks `path` component by component, handing each matched entry (and its listing) to `out`.
template <class Out>
bool walkNames(DirectoryCache::Session& session, std::string host, const WinPath& path,
               DWORD& error, Out&& out) {
    for (std::size_t i = 0; i < path.components.size(); ++i) {
        auto listing = session.listing(host);
        if (!listing) {
            error = ERROR_PATH_NOT_FOUND;
            return false;
        }
        const DirEntry* e = listing->find(path.components[i]);
        if (!e) {
            error = i + 1 == path.components.size() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
            return false;
        }
        out(*listing, *e);
        host += '/';
        host += e->name;
    }
    struct stat st {};
    if (stat(host.c_str(), &st) != 0) {
        error = ERROR_FILE_NOT_FOUND;
        return false;
    }
    return true;
}

} // namespace

std::optional<std::string> FileSystem::namesOf(std::string_view path, bool shortForm,
                                               DWORD& error) const {
    std::optional<WinPath> written;
    {
        std::shared_lock lock(stateMutex_);
        written = WinPath::parse(path, currentDir_);
    }
    if (!written) {
        error = ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    // The names as written lead there unless only the redirected folder holds the file.
    std::vector<WinPath> tries{*written};
    if (redirects())
        if (auto redirected = redirect(*written); redirected.components != written->components)
            tries.push_back(std::move(redirected));
    for (const auto& attempt : tries) {
        auto root = driveRoot(attempt.drive);
        if (!root) {
            error = ERROR_PATH_NOT_FOUND;
            return std::nullopt;
        }
        WinPath result{attempt.drive, {}, false};
        auto take = [&](const Listing& listing, const DirEntry& e) {
            if (!shortForm || isShortNameValid(e.name)) {
                result.components.push_back(e.name);
                return;
            }
            const auto index = static_cast<std::size_t>(&e - listing.entries().data());
            result.components.push_back(listing.shortNames()[index]);
        };
        DirectoryCache::Session session(cache_);
        if (walkNames(session, *root, attempt, error, take))
            return result.text();
    }
    return std::nullopt;
}

std::optional<std::string> FileSystem::longPath(std::string_view path, DWORD& error) const {
    return namesOf(path, false, error);
}

std::optional<std::string> FileSystem::shortPath(std::string_view path, DWORD& error) const {
    return namesOf(path, true, error);
}

std::vector<FindEntry> FileSystem::find(std::string_view pattern, DWORD& error) const {
    std::vector<FindEntry> found;
    std::optional<WinPath> parsed;
    {
        std::shared_lock lock(stateMutex_);
        parsed = WinPath::parse(pattern, currentDir_, true);
    }
    if (!parsed) {
        error = ERROR_PATH_NOT_FOUND;
        return found;
    }
    if (parsed->components.empty() || parsed->trailingSeparator) {
        error = ERROR_FILE_NOT_FOUND;
        return found;
    }
    const std::string mask = parsed->components.back();
    parsed->components.pop_back();
    const bool atRoot = parsed->components.empty();
    WinPath folder = redirect(std::move(*parsed));

    DirectoryCache::Session session(cache_);
    auto dir = resolveLocked(session, folder, error);
    if (!dir || !dir->exists || !dir->isDirectory) {
        error = ERROR_PATH_NOT_FOUND;
        return found;
    }
    auto listing = session.listing(dir->hostPath);
    if (!listing) {
        error = ERROR_PATH_NOT_FOUND;
        return found;
    }
    auto add = [&](const std::string& name, const std::string& host, std::string shortName) {
        auto info = hostInfo(host, name);
        if (info)
            found.push_back(FindEntry{name, std::move(shortName), *info});
    };
    auto shortOf = [&](std::size_t i) -> std::string {
        const auto& name = listing->entries()[i].name;
        return isShortNameValid(name) ? std::string{} : listing->shortNames()[i];
    };

    const Wildcard wildcard(mask);
    if (!wildcard.hasWildcards()) {
        if (const DirEntry* e = listing->find(mask)) {
            const auto i = static_cast<std::size_t>(e - listing->entries().data());
            add(e->name, dir->hostPath + "/" + e->name, shortOf(i));
        }
    }
    if (found.empty()) {
        if (!atRoot) {
            if (wildcard.matches("."))
                add(".", dir->hostPath, {});
            if (wildcard.matches(".."))
                add("..", dir->hostPath + "/..", {});
        }
        const auto& entries = listing->entries();
        const bool everything = wildcard.matches("") && wildcard.matches("a.b");
        const std::vector<std::string>* shorts = nullptr;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            bool match = everything || wildcard.matches(entries[i].name);
            if (!match) {
                if (!shorts)
                    shorts = &listing->shortNames();
                match = wildcard.matches((*shorts)[i]);
            }
            if (match)
                add(entries[i].name, dir->hostPath + "/" + entries[i].name, shortOf(i));
        }
    }
    error = found.empty() ? ERROR_FILE_NOT_FOUND : 0;
    return found;
}

std::string FileSystem::parentHostDir(const std::string& hostPath) const {
    const auto slash = hostPath.rfind('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(0, slash);
}

DWORD FileSystem::createDirectory(std::string_view path) {
    DWORD error = 0;
    auto r = resolve(path, error);
    if (!r)
        return error;
    if (r->exists)
        return ERROR_ALREADY_EXISTS;
    if (isInvalidFileName(r->name))
        return ERROR_INVALID_NAME;
    const int rc = mkdir(r->hostPath.c_str(), 0777);
    cache_.invalidate(parentHostDir(r->hostPath));
    return rc == 0 ? 0 : errorFromErrno(errno);
}

DWORD FileSystem::removeDirectory(std::string_view path) {
    DWORD error = 0;
    auto r = resolve(path, error);
    if (!r)
        return error;
    if (!r->exists)
        return ERROR_FILE_NOT_FOUND;
    if (!r->isDirectory)
        return ERROR_DIRECTORY;
    const int rc = rmdir(r->hostPath.c_str());
    const int err = errno;
    cache_.invalidateTree(r->hostPath);
    cache_.invalidate(parentHostDir(r->hostPath));
    if (rc != 0)
        return err == EEXIST ? static_cast<DWORD>(ERROR_DIR_NOT_EMPTY) : errorFromErrno(err);
    return 0;
}

DWORD FileSystem::deleteFile(std::string_view path) {
    DWORD error = 0;
    auto r = resolve(path, error);
    if (!r)
        return error;
    if (!r->exists)
        return ERROR_FILE_NOT_FOUND;
    if (r->isDirectory)
        return ERROR_ACCESS_DENIED;
    struct stat st {};
    if (lstat(r->hostPath.c_str(), &st) == 0 && !S_ISLNK(st.st_mode) && !hasWriteBit(st.st_mode))
        return ERROR_ACCESS_DENIED; // Windows does not delete read-only files
    if (auto id = fileIdOf(r->hostPath); id && !OpenFileTable::instance().allowsDelete(*id))
        return ERROR_SHARING_VIOLATION;
    const int rc = unlink(r->hostPath.c_str());
    const int err = errno;
    cache_.invalidate(parentHostDir(r->hostPath));
    return rc == 0 ? 0 : errorFromErrno(err);
}

DWORD FileSystem::copyFile(std::string_view from, std::string_view to, bool failIfExists) {
    DWORD error = 0;
    auto src = resolve(from, error);
    if (!src)
        return error;
    if (!src->exists)
        return ERROR_FILE_NOT_FOUND;
    if (src->isDirectory)
        return ERROR_ACCESS_DENIED;
    auto dst = resolve(to, error);
    if (!dst)
        return error;
    if (dst->exists) {
        if (failIfExists)
            return ERROR_FILE_EXISTS;
        if (dst->isDirectory)
            return ERROR_ACCESS_DENIED;
        if (dst->hostPath == src->hostPath)
            return ERROR_SHARING_VIOLATION;
        struct stat st {};
        if (stat(dst->hostPath.c_str(), &st) == 0 && !hasWriteBit(st.st_mode))
            return ERROR_ACCESS_DENIED;
    } else if (isInvalidFileName(dst->name)) {
        return ERROR_INVALID_NAME;
    }
    const DWORD rc = copyContents(src->hostPath, dst->hostPath, failIfExists);
    cache_.invalidate(parentHostDir(dst->hostPath));
    return rc;
}

DWORD FileSystem::moveFile(std::string_view from, std::string_view to, DWORD flags) {
    if (flags & kMoveDelayUntilReboot)
        return ERROR_NOT_SUPPORTED;
    DWORD error = 0;
    auto src = resolve(from, error);
    if (!src)
        return error;
    if (!src->exists)
        return ERROR_FILE_NOT_FOUND;
    auto dst = resolve(to, error);
    if (!dst)
        return error;
    std::string target = dst->hostPath;
    if (dst->exists && dst->hostPath == src->hostPath) {
        // Same entry: at most a change of case, to the name as written.
        auto parsed = parse(to);
        if (!parsed || parsed->components.empty())
            return 0;
        target = parentHostDir(src->hostPath) + "/" + parsed->components.back();
        if (target == src->hostPath)
            return 0;
    } else if (dst->exists) {
        if (!(flags & kMoveReplaceExisting))
            return ERROR_ALREADY_EXISTS;
        if (dst->isDirectory || src->isDirectory)
            return ERROR_ACCESS_DENIED;
        struct stat st {};
        if (stat(dst->hostPath.c_str(), &st) == 0 && !hasWriteBit(st.st_mode))
            return ERROR_ACCESS_DENIED;
    } else if (isInvalidFileName(dst->name)) {
        return ERROR_INVALID_NAME;
    }
    if (auto id = fileIdOf(src->hostPath); id && !OpenFileTable::instance().allowsDelete(*id))
        return ERROR_SHARING_VIOLATION;

    DWORD rc = 0;
    if (rename(src->hostPath.c_str(), target.c_str()) != 0) {
        rc = errorFromErrno(errno);
        if (rc == ERROR_NOT_SAME_DEVICE && (flags & kMoveCopyAllowed) && !src->isDirectory) {
            rc = copyContents(src->hostPath, target, false);
            if (rc == 0 && unlink(src->hostPath.c_str()) != 0)
                rc = errorFromErrno(errno);
        }
    }
    if (src->isDirectory)
        cache_.invalidateTree(src->hostPath);
    cache_.invalidate(parentHostDir(src->hostPath));
    cache_.invalidate(parentHostDir(target));
    return rc;
}

DWORD FileSystem::setReadOnly(std::string_view path, bool readOnly) {
    DWORD error = 0;
    auto r = resolve(path, error);
    if (!r)
        return error;
    if (!r->exists)
        return ERROR_FILE_NOT_FOUND;
    if (r->isDirectory)
        return 0; // Wine keeps no read-only state on folders
    struct stat st {};
    if (stat(r->hostPath.c_str(), &st) != 0)
        return errorFromErrno(errno);
    mode_t mode = st.st_mode & 07777;
    if (readOnly)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else if (!hasWriteBit(mode))
        mode |= S_IWUSR | ((mode & 0044) >> 1);
    if (chmod(r->hostPath.c_str(), mode) != 0)
        return errorFromErrno(errno);
    return 0;
}

} // namespace lx::platform
