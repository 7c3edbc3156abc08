#include "shell/DriveRows.h"

#include "Common/SharedText.h"
#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"

#include <optional>

namespace lx::shell {

namespace {

struct Sizes {
    std::string capacity;
    std::string free;
};

std::optional<Sizes> sizesOf(const std::string& drive) {
    ULARGE_INTEGER available{}, total{}, totalFree{};
    if (!GetDiskFreeSpaceExA(drive.c_str(), &available, &total, &totalFree))
        return std::nullopt;
    return Sizes{MegabyteText(total.QuadPart), MegabyteText(available.QuadPart)};
}

std::string labelOf(const std::string& drive, bool& mediumPresent) {
    char label[MAX_PATH + 1] = {};
    mediumPresent = GetVolumeInformationA(drive.c_str(), label, sizeof label, nullptr, nullptr,
                                          nullptr, nullptr, 0) != FALSE;
    return mediumPresent ? text::asciiUpper(label) : std::string();
}

} // namespace

std::string MegabyteText(unsigned long long bytes) {
    // Hundredths of a megabyte, rounded half up.
    const unsigned long long hundredths = (bytes * 100 + 1048576 / 2) / 1048576;
    std::string cents = std::to_string(hundredths % 100);
    if (cents.size() < 2)
        cents.insert(0, "0");
    return common::GroupThousands(std::to_string(hundredths / 100)) + "." + cents + " MB";
}

std::vector<DriveRow> ListDriveRows() {
    std::vector<DriveRow> rows;
    const DWORD needed = GetLogicalDriveStringsA(0, nullptr);
    std::string buffer(needed + 1, '\0');
    const DWORD length = GetLogicalDriveStringsA(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0 || length > buffer.size())
        return rows;
    // Critical-error boxes stay away while removable media are probed.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    for (std::size_t at = 0; at < length && buffer[at] != '\0';) {
        const std::string drive(buffer.c_str() + at);
        at += drive.size() + 1;
        DriveRow row;
        row.Drive = drive;
        bool medium = false;
        const UINT type = GetDriveTypeA(drive.c_str());
        if (type == DRIVE_FIXED || type == DRIVE_REMOTE || type == DRIVE_RAMDISK) {
            const auto sizes = sizesOf(drive);
            if (!sizes)
                continue;
            row.VolumeName = labelOf(drive, medium);
            row.Capacity = sizes->capacity;
            row.FreeSpace = sizes->free;
            row.DriveType = type == DRIVE_FIXED    ? "Fixed"
                            : type == DRIVE_REMOTE ? "Remote"
                                                   : "RAM Disk";
        } else if (type == DRIVE_REMOVABLE || type == DRIVE_CDROM) {
            row.VolumeName = labelOf(drive, medium);
            if (const auto sizes = medium ? sizesOf(drive) : std::nullopt) {
                row.Capacity = sizes->capacity;
                row.FreeSpace = sizes->free;
            }
            row.DriveType = type == DRIVE_REMOVABLE ? "Removable" : "CD ROM";
        } else {
            continue;
        }
        rows.push_back(std::move(row));
    }
    SetErrorMode(oldMode);
    return rows;
}

} // namespace lx::shell
