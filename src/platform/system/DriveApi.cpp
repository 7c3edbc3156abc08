// The Win32 drive calls over the machine's dosdevices letters.

#include "platform/files/FileSystem.h"
#include "platform/system/RegistryReader.h"
#include "platform/system/SystemServices.h"
#include "platform/system/Win32Text.h"
#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/KernelApi.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/statvfs.h>

using lx::platform::FileSystem;

namespace {

std::atomic<UINT> errorMode{0};

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// The drive letter of a root path ("C:\", "C:", "c:/"); the current drive for null.
std::optional<char> rootLetter(const FileSystem& fs, LPCSTR root) {
    std::string text = root ? root : fs.currentDirectory().substr(0, 3);
    if (text.size() < 2 || text[1] != ':')
        return std::nullopt;
    if (text.size() > 3 || (text.size() == 3 && text[2] != '\\' && text[2] != '/'))
        return std::nullopt; // not a root
    const char letter = lx::text::asciiUpper(text[0]);
    if (letter < 'A' || letter > 'Z')
        return std::nullopt;
    return letter;
}

std::string readSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    std::getline(in, text);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

DWORD GetLogicalDrives() {
    auto fs = FileSystem::current();
    if (!fs)
        return 0;
    DWORD mask = 0;
    for (char letter : fs->driveLetters())
        mask |= 1u << (letter - 'A');
    return mask;
}

DWORD GetLogicalDriveStringsA(DWORD nBufferLength, LPSTR lpBuffer) {
    auto fs = FileSystem::current();
    if (!fs)
        return 0;
    std::string all;
    for (char letter : fs->driveLetters()) {
        all += letter;
        all += ":\\";
        all += '\0';
    }
    // The length without the final zero; a short buffer gets nothing and the size needed.
    if (!lpBuffer || nBufferLength < all.size() + 1)
        return static_cast<DWORD>(all.size() + 1);
    std::memcpy(lpBuffer, all.data(), all.size());
    lpBuffer[all.size()] = '\0';
    return static_cast<DWORD>(all.size());
}

UINT GetDriveTypeA(LPCSTR lpRootPathName) {
    auto fs = FileSystem::current();
    if (!fs)
        return DRIVE_NO_ROOT_DIR;
    const auto letter = rootLetter(*fs, lpRootPathName);
    if (!letter || !fs->driveRoot(*letter))
        return DRIVE_NO_ROOT_DIR;
    // Wine keeps the kind of a drive in HKLM\Software\Wine\Drives ("c:"="hd").
    if (auto s = lx::platform::SystemServices::current()) {
        lx::platform::RegistryReader reader(s->registry());
        const char name[] = {lx::text::asciiLower(*letter), ':', '\0'};
        if (auto kind = reader.string(HKEY_LOCAL_MACHINE, "Software\\Wine\\Drives", name)) {
            const std::string k = lx::text::asciiLower(kind->text);
            if (k == "cdrom")
                return DRIVE_CDROM;
            if (k == "floppy")
                return DRIVE_REMOVABLE;
            if (k == "network")
                return DRIVE_REMOTE;
            if (k == "ramdisk")
                return DRIVE_RAMDISK;
        }
    }
    return DRIVE_FIXED;
}

BOOL GetVolumeInformationA(LPCSTR lpRootPathName, LPSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                           LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                           LPDWORD lpFileSystemFlags, LPSTR lpFileSystemNameBuffer,
                           DWORD nFileSystemNameSize) {
    auto fs = FileSystem::current();
    if (!fs)
        return fail(ERROR_PATH_NOT_FOUND);
    const auto letter = rootLetter(*fs, lpRootPathName);
    const auto root = letter ? fs->driveRoot(*letter) : std::nullopt;
    if (!root)
        return fail(letter ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
    // Wine keeps a drive's label and serial number in files at its root.
    const std::string label = readSmallFile(*root + "/.windows-label");
    if (lpVolumeNameBuffer) {
        const std::string ansi = lx::platform::toAnsi(label);
        if (nVolumeNameSize < ansi.size() + 1)
            return fail(ERROR_INSUFFICIENT_BUFFER);
        lx::platform::copyTruncated(ansi, lpVolumeNameBuffer, nVolumeNameSize);
    }
    if (lpVolumeSerialNumber) {
        DWORD serial = 0;
        const std::string text = readSmallFile(*root + "/.windows-serial");
        if (!text.empty())
            serial = static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 16));
        struct stat st {};
        if (!serial && stat(root->c_str(), &st) == 0)
            serial = static_cast<DWORD>(st.st_dev * 2654435761u) ^ static_cast<DWORD>(st.st_ino);
        *lpVolumeSerialNumber = serial;
    }
    if (lpMaximumComponentLength)
        *lpMaximumComponentLength = 255;
    if (lpFileSystemFlags)
        *lpFileSystemFlags = 0x2 | 0x4 | 0x8; // case-preserved, Unicode, persistent ACLs
    if (lpFileSystemNameBuffer) {
        if (nFileSystemNameSize < 5)
            return fail(ERROR_INSUFFICIENT_BUFFER);
        lx::platform::copyTruncated("NTFS", lpFileSystemNameBuffer, nFileSystemNameSize);
    }
    SetLastError(0);
    return TRUE;
}

BOOL GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes,
                         PULARGE_INTEGER lpTotalNumberOfFreeBytes) {
    auto fs = FileSystem::current();
    if (!fs)
        return fail(ERROR_PATH_NOT_FOUND);
    const std::string dir =
        lpDirectoryName ? lx::platform::fromAnsi(lpDirectoryName) : fs->currentDirectory();
    DWORD error = 0;
    auto r = fs->resolve(dir, error);
    if (!r || !r->exists)
        return fail(ERROR_PATH_NOT_FOUND);
    struct statvfs sv {};
    if (statvfs(r->hostPath.c_str(), &sv) != 0)
        return fail(lx::platform::errorFromErrno(errno));
    const auto unit = static_cast<ULONGLONG>(sv.f_frsize ? sv.f_frsize : sv.f_bsize);
    if (lpFreeBytesAvailableToCaller)
        lpFreeBytesAvailableToCaller->QuadPart = unit * sv.f_bavail;
    if (lpTotalNumberOfBytes)
        lpTotalNumberOfBytes->QuadPart = unit * sv.f_blocks;
    if (lpTotalNumberOfFreeBytes)
        lpTotalNumberOfFreeBytes->QuadPart = unit * sv.f_bfree;
    SetLastError(0);
    return TRUE;
}

DWORD QueryDosDeviceA(LPCSTR lpDeviceName, LPSTR lpTargetPath, DWORD ucchMax) {
    auto fs = FileSystem::current();
    if (!fs) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    std::string out;
    if (!lpDeviceName) {
        for (char letter : fs->driveLetters()) {
            out += letter;
            out += ':';
            out += '\0';
        }
    } else {
        const std::string name = lpDeviceName;
        auto device = name.size() == 2 && name[1] == ':' ? fs->deviceName(name[0]) : std::nullopt;
        if (!device) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return 0;
        }
        out = *device;
        out += '\0';
    }
    out += '\0';
    if (!lpTargetPath || ucchMax < out.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpTargetPath, out.data(), out.size());
    SetLastError(0);
    return static_cast<DWORD>(out.size());
}

UINT SetErrorMode(UINT uMode) {
    return errorMode.exchange(uMode);
}
