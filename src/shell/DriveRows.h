#pragma once
// The rows of the excluded drives dialog: the machine's logical drives in their order, with
// label, capacity, free space and kind. Fixed, network and RAM drives whose size cannot be read
// are left out; removable and CD drives are always listed, with empty columns when no medium is
// in them; other kinds are never listed.

#include <string>
#include <vector>

namespace lx::shell {

struct DriveRow {
    std::string Drive;      // "C:\"
    std::string VolumeName; // upper case
    std::string Capacity;   // "12,345.67 MB"
    std::string FreeSpace;  // bytes available to the user, the same form
    std::string DriveType;  // "Fixed", "Remote", "RAM Disk", "Removable", "CD ROM"
};

std::vector<DriveRow> ListDriveRows();

// Bytes as megabytes with thousands separators and two decimals: "1,024.00 MB".
std::string MegabyteText(unsigned long long bytes);

} // namespace lx::shell
