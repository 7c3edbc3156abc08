#include "Common/FolderListing.h"

#include <algorithm>
#include <chrono>

namespace lx::common {

bool IsListedFolderEntry(const WIN32_FIND_DATAA& entry,
                         std::initializer_list<std::string_view> extensions) {
    const std::string_view name = entry.cFileName;
    if (name == "." || name == "..")
        return false;
    if ((entry.dwFileAttributes & ~kListedAttributeMask) != 0)
        return false;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return false;
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view extension = name.substr(dot);
    return std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
}

std::vector<WIN32_FIND_DATAA>
ListFolderEntries(const std::string& folder, std::initializer_list<std::string_view> extensions) {
    std::vector<WIN32_FIND_DATAA> entries;
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '\\')
        pattern += '\\';
    pattern += "*.*";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return entries;
    do {
        if (IsListedFolderEntry(found, extensions))
            entries.push_back(found);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return entries;
}

LocalTime LocalTimeOfFileTime(const FILETIME& utc) {
    FILETIME local{};
    if (!FileTimeToLocalFileTime(&utc, &local))
        local = utc;
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(local.dwHighDateTime) << 32) | local.dwLowDateTime;
    using namespace std::chrono;
    constexpr local_days kEpoch = local_days(year(1601) / January / 1);
    return kEpoch + seconds(static_cast<std::int64_t>(ticks / 10000000ULL));
}

} // namespace lx::common
