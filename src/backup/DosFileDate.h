#pragma once
// A file's last write time as the packed DOS date and time of local time (date in the high
// word), the form the archive stores.

#include "platform/win32/FileApi.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lx::backup {

// -1 when the time cannot be read or lies outside 1980 to 2107.
std::int32_t FileGetDate(HANDLE file);
// -1 when the file cannot be found or its time not be read.
std::int32_t FileAge(const std::string& windowsPath);
// False for an impossible date or a failed call.
bool FileSetDate(HANDLE file, std::int32_t dosDateTime);
// DOS date-times compared as the times they stand for.
inline bool DosDateOlder(std::int32_t a, std::int32_t b) {
    return static_cast<std::uint32_t>(a) < static_cast<std::uint32_t>(b);
}

} // namespace lx::backup
