#pragma once
// The result files of scheduled scans as the results page lists and reads them: the directory
// search of the backup folder, and each file's lines read through the machine's file calls.

#include "platform/win32/FileApi.h"

#include <optional>
#include <string>
#include <vector>

namespace lx::scan::results {

// True for an entry the page lists: no attribute beyond mask 0x3F, not a folder, and an extension
// (from the last dot) of exactly ".csv".
bool IsListedResultEntry(const WIN32_FIND_DATAA& entry);

struct ResultFileRow {
    std::string FileName;    // without folder
    std::string Date;        // last write, as the system writes dates and times
    std::string ProcessType; // "Scan Only" or "Scan and Fix"
    std::string Errors;      // distinct (section, description) pairs, in decimal
};

// The result files of the folder (a Windows path), in the order the search returns them. A file
// that cannot be read counts 0 errors.
std::vector<ResultFileRow> ListResultFolder(const std::string& folder);

// The file's lines, or nothing with the read error in `error` ("Cannot open file "<path>". <why>").
std::optional<std::vector<std::string>> ReadResultFile(const std::string& windowsPath,
                                                       std::string& error);

} // namespace lx::scan::results
