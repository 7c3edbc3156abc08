#pragma once
// The machine's drives: Windows paths resolved to host paths through <machine>/dosdevices.
//
// - A drive letter is the entry "<machine>/dosdevices/<x>:" (a symlink, usually c: -> ../drive_c
//   and z: -> /); a letter without one is not found, never the host root.
// - Each component matches case-insensitively, the exact name first, then the first name equal
//   ignoring case (in name order), then a generated 8.3 short name (ShortName.h).
// - On a win64 machine, for threads that have not switched it off, C:\windows\system32 is
//   C:\windows\SysWOW64 (except catroot, catroot2, drivers\etc, logfiles, spool) and
//   C:\windows\Sysnative is the real system32.
// - Attributes as Wine reports them: 0x10 folder, 0x20 any other file, 0x01 when no write bit is
//   set, 0x02 for names starting with a dot; never 0x80.
// Paths and names here are UTF-8; the Win32 calls convert from the ANSI code page at the call.

#include "platform/files/DirectoryCache.h"
#include "platform/files/WinPath.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lx::platform {

enum class MachineArch { Win32, Win64 };

struct FileInfo {
    DWORD attributes = 0;
    std::uint64_t size = 0;
    std::uint64_t creationTime = 0; // FILETIME values
    std::uint64_t lastAccessTime = 0;
    std::uint64_t lastWriteTime = 0;
    bool isDirectory() const { return (attributes & 0x10) != 0; }
};

struct FindEntry {
    std::string name;
    std::string shortName; // empty when the name is its own 8.3 name
    FileInfo info;
};

// Where a Windows path leads on the host.
struct Resolved {
    std::string hostPath;
    bool exists = false; // false: the parent exists, the last name does not (yet)
    bool isDirectory = false;
    std::string name; // the last component as stored (or as written when missing)
};

class FileSystem {
public:
    FileSystem(std::filesystem::path machineDir, MachineArch arch);

    // The machine's drives for the Win32 calls. Tests install their own.
    static std::shared_ptr<FileSystem> current();
    static void setCurrent(std::shared_ptr<FileSystem> fs);

    const std::filesystem::path& machineDir() const { return machineDir_; }
    MachineArch arch() const { return arch_; }

    // WOW64 file redirection of the calling thread (on by default; matters on win64 only).
    static bool threadRedirectionEnabled();
    static void setThreadRedirectionEnabled(bool enabled);
    bool redirects() const { return arch_ == MachineArch::Win64 && threadRedirectionEnabled(); }

    // The Windows folder the redirection rules apply to ("C:\windows" unless set).
    void setWindowsDirectory(std::string_view windowsDir);
    std::string windowsDirectory() const;

    // Host folders whose files also answer for "<Windows folder>\Fonts\<name>" when the drive
    // has no such file: Wine serves its own fonts from its installation, not from the prefix.
    // Existence and attribute queries see them; folder listings do not.
    void setSharedFontFolders(std::vector<std::string> hostDirs);

    // The process's current folder, used for relative paths (starts as "C:\").
    std::string currentDirectory() const;
    DWORD setCurrentDirectory(std::string_view path);

    // Drives, in letter order, and what they lead to.
    std::vector<char> driveLetters() const;
    std::optional<std::string> driveRoot(char letter) const; // "<machine>/dosdevices/c:"
    std::optional<std::filesystem::path> driveTarget(char letter) const; // canonical target
    // "\Device\HarddiskVolume<N>", N counting the mapped letters from 1 in letter order.
    std::optional<std::string> deviceName(char letter) const;

    // Path text: parsed against the current folder, redirected for this thread.
    std::optional<WinPath> parse(std::string_view path, bool keepLastAsWritten = false) const;
    WinPath redirect(WinPath path) const;

    // The host path of an existing file or folder.
    std::optional<std::string> toHost(std::string_view path) const;
    // Full resolution: the last component may be missing when its folder exists. On failure
    // `error` gets ERROR_PATH_NOT_FOUND / ERROR_FILE_NOT_FOUND / ERROR_INVALID_NAME.
    std::optional<Resolved> resolve(std::string_view path, DWORD& error) const;
    std::optional<Resolved> resolve(const WinPath& path, DWORD& error) const;
    // The Windows path that reaches a host path: the drive whose target is the longest prefix.
    std::optional<std::string> toWindows(const std::filesystem::path& hostPath) const;

    bool exists(std::string_view path) const;
    std::optional<FileInfo> info(std::string_view path, DWORD& error) const;
    // The names stored on disk for each component ("C:\PROGRA~1" -> "C:\Program Files").
    std::optional<std::string> longPath(std::string_view path, DWORD& error) const;
    std::optional<std::string> shortPath(std::string_view path, DWORD& error) const;

    // Directory search with Windows' wildcard rules (Wildcard.h). A folder listing starts with
    // "." and ".." (not at a drive's root); a pattern without wildcards finds that one entry.
    std::vector<FindEntry> find(std::string_view pattern, DWORD& error) const;

    // Changes, returning a Win32 error code (0 on success).
    DWORD createDirectory(std::string_view path);
    DWORD removeDirectory(std::string_view path);
    DWORD deleteFile(std::string_view path);
    DWORD copyFile(std::string_view from, std::string_view to, bool failIfExists);
    DWORD moveFile(std::string_view from, std::string_view to, DWORD flags);
    DWORD setReadOnly(std::string_view path, bool readOnly);

    // Forget cached listings after host-side writes the machine did not make itself (the cache
    // notices other writes on its own; this is for callers that must see them at once).
    void invalidate(const std::string& hostDir) { cache_.invalidate(hostDir); }
    void invalidateAll() { cache_.clear(); }

    // Attributes of a host file as this machine reports them (name decides "hidden").
    static std::optional<FileInfo> hostInfo(const std::string& hostPath, std::string_view name);

private:
    std::optional<Resolved> resolveLocked(DirectoryCache::Session& session, const WinPath& path,
                                          DWORD& error, bool needHostPath = true) const;
    std::string parentHostDir(const std::string& hostPath) const;
    // The host file of a shared font that `path` (a name in the fonts folder) reaches, if any.
    std::optional<std::string> sharedFontLocked(DirectoryCache::Session& session,
                                                const WinPath& path) const;
    std::optional<std::string> namesOf(std::string_view path, bool shortForm, DWORD& error) const;

    std::filesystem::path machineDir_;
    std::string dosDevices_;
    MachineArch arch_;
    mutable DirectoryCache cache_;
    mutable std::shared_mutex stateMutex_;
    WinPath windowsDir_;
    WinPath currentDir_;
    std::vector<std::string> sharedFonts_;
};

// Win32 error code for an errno value of a failed host call.
DWORD errorFromErrno(int err);

} // namespace lx::platform
