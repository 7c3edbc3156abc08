#pragma once
// What the file-properties dialog shows of a program: its version strings (of the first
// translation its version resource lists) and its last write time.

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace lx::manager {

// The rows of the "File Info" list, as shown; the version key is the row name without spaces.
inline constexpr std::array<std::string_view, 12> kVersionRows = {
    "Comments",      "Company Name",    "File Description", "File Version",
    "Internal Name", "Legal Copyright", "Legal Trademarks", "Original FileName",
    "Private Build", "Product Name",    "Product Version",  "Special Build"};

// "Company Name" -> "CompanyName".
std::string VersionKey(std::string_view rowName);

struct StartupFileInfo {
    // Version strings by key (ANSI); empty without a version resource.
    std::map<std::string, std::string> Strings;
    // The last write time in local time, "dd/mm/yyyy hh:nn:ss"; empty for a missing file.
    std::string FileDateTime;

    std::string String(std::string_view key) const;
};

StartupFileInfo ReadStartupFileInfo(const std::string& path);

} // namespace lx::manager
