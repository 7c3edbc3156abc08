#include "backup/DosFileDate.h"

namespace lx::backup {

std::int32_t FileGetDate(HANDLE file) {
    FILETIME utc{}, local{};
    WORD date = 0, time = 0;
    if (!GetFileTime(file, nullptr, nullptr, &utc) || !FileTimeToLocalFileTime(&utc, &local) ||
        !FileTimeToDosDateTime(&local, &date, &time))
        return -1;
    return static_cast<std::int32_t>(std::uint32_t(date) << 16 | time);
}

std::int32_t FileAge(const std::string& windowsPath) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(windowsPath.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    FILETIME local{};
    WORD date = 0, time = 0;
    if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
        !FileTimeToDosDateTime(&local, &date, &time))
        return -1;
    return static_cast<std::int32_t>(std::uint32_t(date) << 16 | time);
}

bool FileSetDate(HANDLE file, std::int32_t dosDateTime) {
    const auto packed = static_cast<std::uint32_t>(dosDateTime);
    FILETIME local{}, utc{};
    if (!DosDateTimeToFileTime(static_cast<WORD>(packed >> 16), static_cast<WORD>(packed & 0xFFFF),
                               &local) ||
        !LocalFileTimeToFileTime(&local, &utc))
        return false;
    return SetFileTime(file, nullptr, nullptr, &utc) != FALSE;
}

} // namespace lx::backup
