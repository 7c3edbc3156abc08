#include "scan/BackupFiles.h"

#include "Common/PromptService.h"
#include "backup/BackupFile.h"
#include "backup/RegistryImport.h"
#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"
#include "scan/SystemDateText.h"

#include <algorithm>
#include <chrono>

namespace lx::scan {

namespace {

constexpr DWORD kListedAttributes = 0x3F;

std::string Extension(std::string_view name) {
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of('\\');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
        return {};
    return std::string(name.substr(dot));
}

common::LocalTime LocalTimeOf(const FILETIME& utc) {
    FILETIME local{};
    if (!FileTimeToLocalFileTime(&utc, &local))
        local = utc;
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(local.dwHighDateTime) << 32) | local.dwLowDateTime;
    using namespace std::chrono;
    constexpr local_days kEpoch = local_days(year(1601) / January / 1);
    return kEpoch + seconds(static_cast<std::int64_t>(ticks / 10000000ULL));
}

std::string ColumnText(const TBackupRow& row, int column) {
    return column == 1 ? row.Date : column == 2 ? row.Info : row.Path;
}

} // namespace

std::string BackupInfoText(std::string_view name) {
    std::string info;
    if (name.find(".bck") != std::string_view::npos)
        info = "Registry";
    if (name.find(".bcr") != std::string_view::npos)
        info += info.empty() ? "System Files" : " System Files";
    return info;
}

std::vector<TBackupRow> ListBackupFiles(const std::string& folder) {
    std::vector<TBackupRow> rows;
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '\\')
        pattern += '\\';
    pattern += "*.*";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return rows;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        if ((found.dwFileAttributes & ~kListedAttributes) != 0)
            continue;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        const std::string ext = Extension(name);
        if (ext != ".bck" && ext != ".bcr")
            continue;
        TBackupRow row;
        row.Path = name;
        row.Time = LocalTimeOf(found.ftLastWriteTime);
        row.Date = SystemDateTimeText(row.Time);
        row.Info = BackupInfoText(name);
        rows.push_back(std::move(row));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return rows;
}

bool RestoreBackupFile(const std::string& windowsPath) {
    const std::string caption(common::kAppCaption);
    const std::string ext = Extension(windowsPath);
    bool restored = false;
    if (ext == ".bck") {
        restored = backup::ImportBackupFile(windowsPath) == ERROR_SUCCESS;
    } else if (ext == ".bcr") {
        try {
            backup::TNVLXBackupFile archive;
            archive.SetRestoreFullPath(true);
            restored = archive.Restore(windowsPath);
        } catch (const backup::EBackupFileError& e) {
            common::ShowMessageBox(e.what(), caption, common::PromptIcon::Error);
            return false;
        }
    }
    if (!restored) {
        common::ShowMessageBox(kRestoreFailedText, caption, common::PromptIcon::Error);
        return false;
    }
    DeleteFileA(windowsPath.c_str());
    return true;
}

bool DeleteBackupFile(const std::string& windowsPath) {
    return DeleteFileA(windowsPath.c_str()) != FALSE;
}

void TBackupSortState::Click(int column) {
    if (column == Column)
        Ascending = !Ascending;
    else
        Column = column;
}

void SortBackupRows(std::vector<TBackupRow>& rows, int column, bool ascending) {
    std::stable_sort(rows.begin(), rows.end(), [&](const TBackupRow& a, const TBackupRow& b) {
        const int c = text::compareNoCase(ColumnText(a, column), ColumnText(b, column));
        return ascending ? c < 0 : c > 0;
    });
}

} // namespace lx::scan
