#include "backup/ui/BackupListing.h"

#include "scan/SystemDateText.h"

#include <chrono>
#include <string_view>

namespace lx::backup::ui {

namespace {

std::string_view extensionOf(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

common::LocalTime localTimeOf(const FILETIME& utc) {
    FILETIME local{};
    if (!FileTimeToLocalFileTime(&utc, &local))
        local = utc;
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(local.dwHighDateTime) << 32) | local.dwLowDateTime;
    using namespace std::chrono;
    constexpr local_days kEpoch = local_days(year(1601) / January / 1);
    return kEpoch + seconds(static_cast<std::int64_t>(ticks / 10000000ULL));
}

} // namespace

bool IsListedBackupEntry(const WIN32_FIND_DATAA& entry) {
    const std::string_view name = entry.cFileName;
    if (name == "." || name == "..")
        return false;
    if ((entry.dwFileAttributes & ~kListedAttributeMask) != 0)
        return false;
    // A folder that happens to be called "x.bck" can be neither restored nor deleted as a file.
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    const std::string_view ext = extensionOf(name);
    return ext == ".bck" || ext == ".bcr";
}

std::vector<scan::TBackupRow> ListBackupFolder(const std::string& folder) {
    std::vector<scan::TBackupRow> rows;
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '\\')
        pattern += '\\';
    pattern += "*.*";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return rows;
    do {
        if (!IsListedBackupEntry(found))
            continue;
        scan::TBackupRow row;
        row.Path = found.cFileName;
        row.Time = localTimeOf(found.ftLastWriteTime);
        row.Date = scan::SystemDateTimeText(row.Time);
        row.Info = scan::BackupInfoText(row.Path);
        rows.push_back(std::move(row));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return rows;
}

} // namespace lx::backup::ui
