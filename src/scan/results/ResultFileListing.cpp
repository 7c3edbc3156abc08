#include "scan/results/ResultFileListing.h"

#include "Common/FolderListing.h"
#include "Common/ResultTableReader.h"
#include "Common/SharedText.h"
#include "Common/SystemDateText.h"
#include "backup/WinFileStream.h"

#include <chrono>
#include <string_view>

namespace lx::scan::results {

namespace {

// The system's wording for the errors a file open or read meets.
std::string systemErrorText(DWORD code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        return "The system cannot find the file specified";
    case ERROR_PATH_NOT_FOUND:
        return "The system cannot find the path specified";
    case ERROR_ACCESS_DENIED:
        return "Access is denied";
    case ERROR_READ_FAULT:
        return "The system cannot read from the specified device";
    case ERROR_SHARING_VIOLATION:
        return "The process cannot access the file because it is being used by another process";
    default:
        return "System Error.  Code: " + std::to_string(code) + ".";
    }
}

} // namespace

bool IsListedResultEntry(const WIN32_FIND_DATAA& entry) {
    return common::IsListedFolderEntry(entry, {".csv"});
}

std::optional<std::vector<std::string>> ReadResultFile(const std::string& windowsPath,
                                                       std::string& error) {
    backup::WinFileStream file(windowsPath, backup::WinFileStream::Mode::Read);
    if (!file.IsOpen()) {
        error = "Cannot open file \"" + windowsPath + "\". " + systemErrorText(file.OpenError());
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    if (!file.ReadExact(bytes.data(), bytes.size())) {
        error = "Error reading file \"" + windowsPath + "\". " + systemErrorText(ERROR_READ_FAULT);
        return std::nullopt;
    }
    return common::SplitTextLines(bytes);
}

std::vector<ResultFileRow> ListResultFolder(const std::string& folder) {
    std::vector<ResultFileRow> rows;
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '\\')
        prefix += '\\';
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((prefix + "*.csv").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return rows;
    do {
        if (!IsListedResultEntry(found))
            continue;
        ResultFileRow row;
        row.FileName = found.cFileName;
        row.Date = common::SystemDateTimeText(common::LocalTimeOfFileTime(found.ftLastWriteTime));
        row.ProcessType = common::ResultProcessType(row.FileName);
        std::string error;
        const auto lines = ReadResultFile(prefix + row.FileName, error);
        row.Errors = std::to_string(lines ? common::CountResultErrors(*lines) : 0);
        rows.push_back(std::move(row));
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return rows;
}

} // namespace lx::scan::results
