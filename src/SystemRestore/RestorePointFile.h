#pragma once
// The description file of a stored restore point ("<machine>/.lumivex/restore/<seq>/point"):
// one "name=value" line each, values with '%', CR and LF escaped so a description stays on
// its line. Written last and renamed into place, so a folder without it is no restore point.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lx::systemrestore {

struct RestorePointRecord {
    std::int64_t sequence = 0;
    std::string description;  // ANSI code page, as the request carried it
    std::optional<int> type;  // restore point type; absent when the file names none
    int eventType = 0;        // 100 while the change is under way, 101 once ended
    std::string creationTime; // WMI date-time text in UTC: "yyyymmddhhnnss.uuuuuu+000"
};

std::string formatRestorePointRecord(const RestorePointRecord& record);
// Nothing when the text lacks a sequence number or a creation time.
std::optional<RestorePointRecord> parseRestorePointRecord(std::string_view text);

bool writeRestorePointRecord(const std::filesystem::path& file, const RestorePointRecord& record);
std::optional<RestorePointRecord> readRestorePointRecord(const std::filesystem::path& file);

// The WMI date-time text of the host's current moment, in UTC.
std::string wmiTimeNow();

} // namespace lx::systemrestore
