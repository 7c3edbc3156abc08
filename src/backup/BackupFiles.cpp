#include "backup/BackupFiles.h"

#include "Common/FolderListing.h"
#include "Common/PromptService.h"
#include "Common/SystemDateText.h"
#include "backup/BackupFile.h"
#include "backup/RegistryImport.h"
#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"

#include <algorithm>
#include <chrono>

namespace lx::backup {

namespace {

// From the last dot of the file name; empty when the name has none.
std::string Extension(std::string_view path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('\\');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && slash > dot))
        return {};
    return std::string(path.substr(dot));
}

std::string ColumnText(const TBackupRow& row, int column) {
    return column == 1 ? row.Date : column == 2 ? row.Info : row.Path;
}

} // namespace

std::string RestoreFailedText(const std::vector<std::string>& notRestored) {
    std::string text = kRestoreFailedText;
    if (!notRestored.empty()) {
        text += "\r\n\r\nThese files were not restored:";
        for (const std::string& file : notRestored)
            text += "\r\n" + file;
    }
    return text;
}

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
    for (const WIN32_FIND_DATAA& found : common::ListFolderEntries(folder, {".bck", ".bcr"})) {
        TBackupRow row;
        row.Path = found.cFileName;
        row.Time = common::LocalTimeOfFileTime(found.ftLastWriteTime);
        row.Date = common::SystemDateTimeText(row.Time);
        row.Info = BackupInfoText(row.Path);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool RestoreBackupFile(const std::string& windowsPath) {
    const std::string caption(common::kAppCaption);
    const std::string ext = Extension(windowsPath);
    bool restored = false;
    std::vector<std::string> notRestored;
    if (ext == ".bck") {
        restored = ImportBackupFile(windowsPath) == ERROR_SUCCESS;
    } else if (ext == ".bcr") {
        try {
            TNVLXBackupFile archive;
            archive.SetRestoreFullPath(true);
            restored = archive.Restore(windowsPath);
            notRestored = archive.NotRestored();
        } catch (const EBackupFileError& e) {
            common::ShowMessageBox(e.what(), caption, common::PromptIcon::Error);
            return false;
        }
    }
    if (!restored) {
        common::ShowMessageBox(RestoreFailedText(notRestored), caption, common::PromptIcon::Error);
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

} // namespace lx::backup
