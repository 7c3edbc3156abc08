// The Win32 file and directory calls over the machine's drives (FileSystem::current()).

#include "platform/win32/FileApi.h"

#include "platform/files/FileSystem.h"
#include "platform/files/FileTimes.h"
#include "platform/files/OpenFileTable.h"
#include "platform/registry/KernelObjects.h"
#include "platform/system/FileHandles.h"
#include "platform/system/Win32Text.h"
#include "platform/win32/KernelApi.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

using lx::platform::errorFromErrno;
using lx::platform::FileHandle;
using lx::platform::FileSystem;
using lx::platform::FindHandle;
using lx::platform::fromAnsi;
using lx::platform::KernelObjects;
using lx::platform::toAnsi;

namespace {

constexpr DWORD kReadRights = GENERIC_READ | GENERIC_ALL | 0x0001 /*FILE_READ_DATA*/;
constexpr DWORD kWriteRights = GENERIC_WRITE | GENERIC_ALL | 0x0002 | 0x0004;

std::shared_ptr<FileSystem> drives() {
    auto fs = FileSystem::current();
    if (!fs)
        SetLastError(ERROR_PATH_NOT_FOUND);
    return fs;
}

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

BOOL result(DWORD error) {
    SetLastError(error);
    return error == 0 ? TRUE : FALSE;
}

std::string parentOf(const std::string& hostPath) {
    const auto slash = hostPath.rfind('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(0, slash);
}

std::shared_ptr<FileHandle> fileOf(HANDLE h) {
    auto file = KernelObjects::instance().getAs<FileHandle>(h);
    if (!file)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

void fillFindData(const lx::platform::FindEntry& e, LPWIN32_FIND_DATAA data) {
    *data = WIN32_FIND_DATAA{};
    data->dwFileAttributes = e.info.attributes;
    auto set = [](FILETIME& ft, std::uint64_t v) {
        ft.dwLowDateTime = static_cast<DWORD>(v);
        ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
    };
    set(data->ftCreationTime, e.info.creationTime);
    set(data->ftLastAccessTime, e.info.lastAccessTime);
    set(data->ftLastWriteTime, e.info.lastWriteTime);
    data->nFileSizeHigh = static_cast<DWORD>(e.info.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(e.info.size);
    lx::platform::copyTruncated(toAnsi(e.name), data->cFileName, sizeof data->cFileName);
    lx::platform::copyTruncated(e.shortName, data->cAlternateFileName,
                                sizeof data->cAlternateFileName);
}

std::uint64_t fromFileTime(const FILETIME& ft) {
    return (static_cast<std::uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME toFileTime(std::uint64_t v) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(v);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
    return ft;
}

} // namespace

BOOL PathFileExistsA(LPCSTR pszPath) {
    if (!pszPath || !*pszPath)
        return FALSE;
    auto fs = drives();
    return fs && fs->exists(fromAnsi(pszPath)) ? TRUE : FALSE;
}

DWORD GetFileAttributesA(LPCSTR lpFileName) {
    auto fs = drives();
    if (!fs)
        return INVALID_FILE_ATTRIBUTES;
    DWORD error = 0;
    auto info = fs->info(fromAnsi(lpFileName), error);
    if (!info) {
        SetLastError(error);
        return INVALID_FILE_ATTRIBUTES;
    }
    return info->attributes;
}

BOOL GetFileAttributesExA(LPCSTR lpFileName, GET_FILEEX_INFO_LEVELS fInfoLevelId,
                          LPVOID lpFileInformation) {
    if (fInfoLevelId != GetFileExInfoStandard || !lpFileInformation)
        return fail(ERROR_INVALID_PARAMETER);
    auto fs = drives();
    if (!fs)
        return FALSE;
    DWORD error = 0;
    auto info = fs->info(fromAnsi(lpFileName), error);
    if (!info)
        return fail(error);
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(lpFileInformation);
    data->dwFileAttributes = info->attributes;
    data->ftCreationTime = toFileTime(info->creationTime);
    data->ftLastAccessTime = toFileTime(info->lastAccessTime);
    data->ftLastWriteTime = toFileTime(info->lastWriteTime);
    data->nFileSizeHigh = static_cast<DWORD>(info->size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(info->size);
    return TRUE;
}

BOOL SetFileAttributesA(LPCSTR lpFileName, DWORD dwFileAttributes) {
    auto fs = drives();
    if (!fs)
        return FALSE;
    return result(
        fs->setReadOnly(fromAnsi(lpFileName), (dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0));
}

HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData) {
    if (!lpFileName || !lpFindFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    auto fs = drives();
    if (!fs)
        return INVALID_HANDLE_VALUE;
    DWORD error = 0;
    auto entries = fs->find(fromAnsi(lpFileName), error);
    if (entries.empty()) {
        SetLastError(error ? error : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    fillFindData(entries.front(), lpFindFileData);
    auto search = std::make_shared<FindHandle>(std::move(entries));
    SetLastError(0);
    return KernelObjects::instance().insert(std::move(search));
}

BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData) {
    auto search = KernelObjects::instance().getAs<FindHandle>(hFindFile);
    if (!search)
        return fail(ERROR_INVALID_HANDLE);
    const lx::platform::FindEntry* next = search->next();
    if (!next)
        return fail(ERROR_NO_MORE_FILES);
    if (lpFindFileData)
        fillFindData(*next, lpFindFileData);
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
    if (!KernelObjects::instance().getAs<FindHandle>(hFindFile) ||
        !KernelObjects::instance().close(hFindFile))
        return fail(ERROR_INVALID_HANDLE);
    return TRUE;
}

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   const void* /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE /*hTemplateFile*/) {
    auto fs = drives();
    if (!fs)
        return INVALID_HANDLE_VALUE;
    if (dwCreationDisposition < CREATE_NEW || dwCreationDisposition > TRUNCATE_EXISTING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    DWORD error = 0;
    auto r = fs->resolve(fromAnsi(lpFileName), error);
    if (!r) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    const bool wantRead = (dwDesiredAccess & kReadRights) != 0;
    const bool wantWrite = (dwDesiredAccess & kWriteRights) != 0;
    const DWORD disposition = dwCreationDisposition;

    if (r->exists) {
        if (disposition == CREATE_NEW) {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        if (r->isDirectory && (!(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || wantWrite)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        struct stat st {};
        const bool truncates = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
        if ((wantWrite || truncates) && stat(r->hostPath.c_str(), &st) == 0 &&
            !(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) {
            SetLastError(ERROR_ACCESS_DENIED); // a read-only file
            return INVALID_HANDLE_VALUE;
        }
        if (disposition == TRUNCATE_EXISTING && !wantWrite) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
    } else {
        if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
            SetLastError(error ? error : ERROR_FILE_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        if (lx::platform::isInvalidFileName(r->name)) {
            SetLastError(ERROR_INVALID_NAME);
            return INVALID_HANDLE_VALUE;
        }
    }

    int flags = O_CLOEXEC;
    if (r->exists && r->isDirectory)
        flags |= O_RDONLY | O_DIRECTORY;
    else if (wantRead && wantWrite)
        flags |= O_RDWR;
    else if (wantWrite)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    const bool creating = !r->exists;
    if (creating) {
        flags |= O_CREAT | O_EXCL;
        if (!wantWrite) // a file made with read access only still gets made
            flags = (flags & ~O_ACCMODE) | O_RDONLY;
    }
    const mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    const int fd = open(r->hostPath.c_str(), flags, mode);
    if (fd < 0) {
        SetLastError(errno == EEXIST ? static_cast<DWORD>(ERROR_FILE_EXISTS)
                                     : errorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto handle = std::make_shared<FileHandle>(fd, r->hostPath, wantRead, wantWrite);
    struct stat st {};
    fstat(fd, &st);
    const auto token = lx::platform::OpenFileTable::instance().tryOpen(
        {st.st_dev, st.st_ino}, dwDesiredAccess, dwShareMode);
    if (token == 0) {
        SetLastError(ERROR_SHARING_VIOLATION);
        return INVALID_HANDLE_VALUE; // the handle object closes the descriptor
    }
    handle->setShareToken(token);
    if (r->exists && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING))
        ftruncate(fd, 0);
    if (creating)
        fs->invalidate(parentOf(r->hostPath));
    const bool existed = r->exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : 0);
    return KernelObjects::instance().insert(std::move(handle));
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, void* /*lpOverlapped*/) {
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = 0;
    auto file = fileOf(hFile);
    if (!file)
        return FALSE;
    if (!file->canRead())
        return fail(ERROR_ACCESS_DENIED);
    DWORD done = 0;
    auto* out = static_cast<char*>(lpBuffer);
    while (done < nNumberOfBytesToRead) {
        const ssize_t n = read(file->fd(), out + done, nNumberOfBytesToRead - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errorFromErrno(errno));
        }
        if (n == 0)
            break;
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesRead)
        *lpNumberOfBytesRead = done;
    SetLastError(0);
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, void* /*lpOverlapped*/) {
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = 0;
    auto file = fileOf(hFile);
    if (!file)
        return FALSE;
    if (!file->canWrite())
        return fail(ERROR_ACCESS_DENIED);
    DWORD done = 0;
    const auto* in = static_cast<const char*>(lpBuffer);
    while (done < nNumberOfBytesToWrite) {
        const ssize_t n = write(file->fd(), in + done, nNumberOfBytesToWrite - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (lpNumberOfBytesWritten)
                *lpNumberOfBytesWritten = done;
            return fail(errorFromErrno(errno));
        }
        done += static_cast<DWORD>(n);
    }
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = done;
    SetLastError(0);
    return TRUE;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                     DWORD dwMoveMethod) {
    LARGE_INTEGER distance;
    if (lpDistanceToMoveHigh) {
        distance.u.LowPart = static_cast<DWORD>(lDistanceToMove);
        distance.u.HighPart = *lpDistanceToMoveHigh;
    } else {
        distance.QuadPart = lDistanceToMove;
    }
    LARGE_INTEGER position;
    if (!SetFilePointerEx(hFile, distance, &position, dwMoveMethod))
        return INVALID_SET_FILE_POINTER;
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = position.u.HighPart;
    else if (position.QuadPart > 0xFFFFFFFFll) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    return position.u.LowPart;
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod) {
    auto file = fileOf(hFile);
    if (!file)
        return FALSE;
    int whence = SEEK_SET;
    if (dwMoveMethod == FILE_CURRENT)
        whence = SEEK_CUR;
    else if (dwMoveMethod == FILE_END)
        whence = SEEK_END;
    else if (dwMoveMethod != FILE_BEGIN)
        return fail(ERROR_INVALID_PARAMETER);
    const off_t current = lseek(file->fd(), 0, SEEK_CUR);
    const off_t end = whence == SEEK_END ? lseek(file->fd(), 0, SEEK_END) : 0;
    const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? current : end;
    const off_t target = base + liDistanceToMove.QuadPart;
    if (target < 0) {
        lseek(file->fd(), current, SEEK_SET);
        return fail(131); // ERROR_NEGATIVE_SEEK
    }
    if (lseek(file->fd(), target, SEEK_SET) < 0)
        return fail(errorFromErrno(errno));
    if (lpNewFilePointer)
        lpNewFilePointer->QuadPart = target;
    SetLastError(0);
    return TRUE;
}

BOOL SetEndOfFile(HANDLE hFile) {
    auto file = fileOf(hFile);
    if (!file)
        return FALSE;
    if (!file->canWrite())
        return fail(ERROR_ACCESS_DENIED);
    const off_t here = lseek(file->fd(), 0, SEEK_CUR);
    return result(ftruncate(file->fd(), here) == 0 ? 0 : errorFromErrno(errno));
}

BOOL FlushFileBuffers(HANDLE hFile) {
    auto file = fileOf(hFile);
    if (!file)
        return FALSE;
    return result(fsync(file->fd()) == 0 ? 0 : errorFromErrno(errno));
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(hFile, &size))
        return INVALID_FILE_SIZE;
    if (lpFileSizeHigh)
        *lpFileSizeHigh = static_cast<DWORD>(size.u.HighPart);
    return size.u.LowPart;
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize) {
    auto file = fileOf(hFile);
    if (!file)
        return FALSE;
    struct stat st {};
    if (fstat(file->fd(), &st) != 0)
        return fail(errorFromErrno(errno));
    lpFileSize->QuadPart = S_ISDIR(st.st_mode) ? 0 : st.st_size;
    SetLastError(0);
    return TRUE;
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                 LPFILETIME lpLastWriteTime) {
    auto file = fileOf(hFile);
    if (!file)
        return FALSE;
    struct statx stx {};
    if (statx(file->fd(), "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0)
        return fail(errorFromErrno(errno));
    auto ft = [](const statx_timestamp& t) {
        return toFileTime(lx::platform::fileTimeFromTimespec(
            timespec{static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)}));
    };
    if (lpCreationTime)
        *lpCreationTime = (stx.stx_mask & STATX_BTIME) ? ft(stx.stx_btime) : ft(stx.stx_ctime);
    if (lpLastAccessTime)
        *lpLastAccessTime = ft(stx.stx_atime);
    if (lpLastWriteTime)
        *lpLastWriteTime = ft(stx.stx_mtime);
    SetLastError(0);
    return TRUE;
}

BOOL SetFileTime(HANDLE hFile, const FILETIME* /*lpCreationTime*/, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime) {
    auto file = fileOf(hFile);
    if (!file)
        return FALSE;
    // The host keeps no settable creation time; it is accepted and left as it is.
    timespec times[2];
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_OMIT;
    if (lpLastAccessTime && fromFileTime(*lpLastAccessTime) != 0)
        times[0] = lx::platform::timespecFromFileTime(fromFileTime(*lpLastAccessTime));
    if (lpLastWriteTime && fromFileTime(*lpLastWriteTime) != 0)
        times[1] = lx::platform::timespecFromFileTime(fromFileTime(*lpLastWriteTime));
    return result(futimens(file->fd(), times) == 0 ? 0 : errorFromErrno(errno));
}

BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime) {
    if (!lpFileTime || !lpLocalFileTime)
        return fail(ERROR_INVALID_PARAMETER);
    *lpLocalFileTime = toFileTime(lx::platform::fileTimeToLocal(fromFileTime(*lpFileTime)));
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime) {
    if (!lpFileTime || !lpLocalFileTime)
        return fail(ERROR_INVALID_PARAMETER);
    *lpFileTime = toFileTime(lx::platform::localFileTimeToUtc(fromFileTime(*lpLocalFileTime)));
    return TRUE;
}

BOOL FileTimeToDosDateTime(const FILETIME* lpFileTime, LPWORD lpFatDate, LPWORD lpFatTime) {
    if (!lpFileTime || !lpFatDate || !lpFatTime)
        return fail(ERROR_INVALID_PARAMETER);
    auto dos = lx::platform::dosDateTimeFromFileTime(fromFileTime(*lpFileTime));
    if (!dos)
        return fail(ERROR_INVALID_PARAMETER);
    *lpFatDate = dos->date;
    *lpFatTime = dos->time;
    return TRUE;
}

BOOL DosDateTimeToFileTime(WORD wFatDate, WORD wFatTime, LPFILETIME lpFileTime) {
    if (!lpFileTime)
        return fail(ERROR_INVALID_PARAMETER);
    auto ft = lx::platform::fileTimeFromDosDateTime({wFatDate, wFatTime});
    if (!ft)
        return fail(ERROR_INVALID_PARAMETER);
    *lpFileTime = toFileTime(*ft);
    return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
    if (!lpFileTime || !lpSystemTime)
        return fail(ERROR_INVALID_PARAMETER);
    auto c = lx::platform::calendarFromFileTime(fromFileTime(*lpFileTime));
    if (!c)
        return fail(ERROR_INVALID_PARAMETER);
    lpSystemTime->wYear = static_cast<WORD>(c->year);
    lpSystemTime->wMonth = static_cast<WORD>(c->month);
    lpSystemTime->wDayOfWeek = static_cast<WORD>(c->dayOfWeek);
    lpSystemTime->wDay = static_cast<WORD>(c->day);
    lpSystemTime->wHour = static_cast<WORD>(c->hour);
    lpSystemTime->wMinute = static_cast<WORD>(c->minute);
    lpSystemTime->wSecond = static_cast<WORD>(c->second);
    lpSystemTime->wMilliseconds = static_cast<WORD>(c->milliseconds);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime) {
    if (!lpFileTime || !lpSystemTime)
        return fail(ERROR_INVALID_PARAMETER);
    lx::platform::CalendarTime c;
    c.year = lpSystemTime->wYear;
    c.month = lpSystemTime->wMonth;
    c.day = lpSystemTime->wDay;
    c.hour = lpSystemTime->wHour;
    c.minute = lpSystemTime->wMinute;
    c.second = lpSystemTime->wSecond;
    c.milliseconds = lpSystemTime->wMilliseconds;
    auto ft = lx::platform::fileTimeFromCalendar(c);
    if (!ft)
        return fail(ERROR_INVALID_PARAMETER);
    *lpFileTime = toFileTime(*ft);
    return TRUE;
}

LONG CompareFileTime(const FILETIME* lpFileTime1, const FILETIME* lpFileTime2) {
    const auto a = fromFileTime(*lpFileTime1);
    const auto b = fromFileTime(*lpFileTime2);
    return a < b ? -1 : a > b ? 1 : 0;
}

void GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    *lpSystemTimeAsFileTime = toFileTime(lx::platform::fileTimeFromTimespec(now));
}

void GetSystemTime(LPSYSTEMTIME lpSystemTime) {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    FileTimeToSystemTime(&ft, lpSystemTime);
}

void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    const std::uint64_t utc = lx::platform::fileTimeFromTimespec(now);
    const FILETIME ft = toFileTime(
        utc + static_cast<std::uint64_t>(static_cast<std::int64_t>(local.tm_gmtoff) * 10'000'000));
    FileTimeToSystemTime(&ft, lpSystemTime);
}

BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists) {
    auto fs = drives();
    if (!fs)
        return FALSE;
    return result(fs->copyFile(fromAnsi(lpExistingFileName), fromAnsi(lpNewFileName),
                               bFailIfExists != FALSE));
}

BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName) {
    return MoveFileExA(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags) {
    auto fs = drives();
    if (!fs)
        return FALSE;
    if (!lpNewFileName)
        return fail((dwFlags & MOVEFILE_DELAY_UNTIL_REBOOT) ? ERROR_NOT_SUPPORTED
                                                            : ERROR_INVALID_PARAMETER);
    return result(fs->moveFile(fromAnsi(lpExistingFileName), fromAnsi(lpNewFileName), dwFlags));
}

BOOL DeleteFileA(LPCSTR lpFileName) {
    auto fs = drives();
    if (!fs)
        return FALSE;
    return result(fs->deleteFile(fromAnsi(lpFileName)));
}

BOOL CreateDirectoryA(LPCSTR lpPathName, const void* /*lpSecurityAttributes*/) {
    auto fs = drives();
    if (!fs)
        return FALSE;
    return result(fs->createDirectory(fromAnsi(lpPathName)));
}

BOOL RemoveDirectoryA(LPCSTR lpPathName) {
    auto fs = drives();
    if (!fs)
        return FALSE;
    return result(fs->removeDirectory(fromAnsi(lpPathName)));
}

UINT GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique,
                      LPSTR lpTempFileName) {
    auto fs = drives();
    if (!fs || !lpPathName || !lpTempFileName)
        return 0;
    std::string folder = lpPathName;
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/'))
        folder += '\\';
    const std::string prefix = std::string(lpPrefixString ? lpPrefixString : "").substr(0, 3);
    auto nameFor = [&](UINT n) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", n & 0xFFFF);
        return folder + prefix + hex + ".tmp";
    };
    DWORD error = 0;
    auto dir = fs->resolve(fromAnsi(folder.c_str()), error);
    if (!dir || !dir->exists || !dir->isDirectory) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    if (uUnique != 0) {
        lx::platform::copyTruncated(nameFor(uUnique), lpTempFileName, MAX_PATH);
        SetLastError(0);
        return uUnique & 0xFFFF;
    }
    std::mt19937 rng(
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const UINT start = (rng() % 0xFFFF) + 1;
    for (UINT i = 0; i < 0xFFFF; ++i) {
        const UINT n = (start + i - 1) % 0xFFFF + 1;
        const std::string name = nameFor(n);
        HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            lx::platform::copyTruncated(name, lpTempFileName, MAX_PATH);
            SetLastError(0);
            return n;
        }
        if (GetLastError() != static_cast<DWORD>(ERROR_FILE_EXISTS))
            return 0;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetFullPathNameA(LPCSTR lpFileName, DWORD nBufferLength, LPSTR lpBuffer, LPSTR* lpFilePart) {
    auto fs = drives();
    if (!fs)
        return 0;
    const auto current = lx::platform::WinPath::parse(fs->currentDirectory());
    auto parsed =
        current ? lx::platform::WinPath::parse(fromAnsi(lpFileName), *current) : std::nullopt;
    if (!parsed) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    std::string full = toAnsi(parsed->text());
    if (parsed->trailingSeparator && !parsed->isRoot())
        full += '\\';
    const DWORD n = lx::platform::copyOutOrSize(full, lpBuffer, nBufferLength);
    if (lpFilePart && n < nBufferLength && lpBuffer) {
        const auto slash = full.rfind('\\');
        *lpFilePart = slash + 1 < full.size() ? lpBuffer + slash + 1 : nullptr;
    }
    SetLastError(0);
    return n;
}

DWORD GetLongPathNameA(LPCSTR lpszShortPath, LPSTR lpszLongPath, DWORD cchBuffer) {
    auto fs = drives();
    if (!fs)
        return 0;
    if (!lpszShortPath)
        return fail(ERROR_INVALID_PARAMETER);
    DWORD error = 0;
    auto path = fs->longPath(fromAnsi(lpszShortPath), error);
    if (!path) {
        SetLastError(error);
        return 0;
    }
    SetLastError(0);
    return lx::platform::copyOutOrSize(toAnsi(*path), lpszLongPath, cchBuffer);
}

DWORD GetShortPathNameA(LPCSTR lpszLongPath, LPSTR lpszShortPath, DWORD cchBuffer) {
    auto fs = drives();
    if (!fs)
        return 0;
    if (!lpszLongPath)
        return fail(ERROR_INVALID_PARAMETER);
    DWORD error = 0;
    auto path = fs->shortPath(fromAnsi(lpszLongPath), error);
    if (!path) {
        SetLastError(error);
        return 0;
    }
    SetLastError(0);
    return lx::platform::copyOutOrSize(toAnsi(*path), lpszShortPath, cchBuffer);
}

DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer) {
    auto fs = drives();
    if (!fs)
        return 0;
    return lx::platform::copyOutOrSize(toAnsi(fs->currentDirectory()), lpBuffer, nBufferLength);
}

BOOL SetCurrentDirectoryA(LPCSTR lpPathName) {
    auto fs = drives();
    if (!fs)
        return FALSE;
    return result(fs->setCurrentDirectory(fromAnsi(lpPathName)));
}

BOOL Wow64DisableWow64FsRedirection(PVOID* OldValue) {
    auto fs = FileSystem::current();
    if (!fs || fs->arch() != lx::platform::MachineArch::Win64)
        return fail(ERROR_INVALID_FUNCTION);
    if (!OldValue)
        return fail(ERROR_INVALID_PARAMETER);
    // The old value records whether redirection was off before (null: it was on).
    *OldValue = FileSystem::threadRedirectionEnabled() ? nullptr : reinterpret_cast<PVOID>(1);
    FileSystem::setThreadRedirectionEnabled(false);
    return TRUE;
}

BOOL Wow64RevertWow64FsRedirection(PVOID OlValue) {
    auto fs = FileSystem::current();
    if (!fs || fs->arch() != lx::platform::MachineArch::Win64)
        return fail(ERROR_INVALID_FUNCTION);
    FileSystem::setThreadRedirectionEnabled(OlValue == nullptr);
    return TRUE;
}
