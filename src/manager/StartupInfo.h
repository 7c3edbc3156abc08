#pragma once
// The startup enumerator: the Run-type keys of the machine and the user in both registry views
// (enabled, and the "Disabled" sub-key of Run), then the shortcuts of the common and per-user
// Startup folders and of the backup folder's "AllUsers" and "CurUser" (disabled shortcuts).
// Threads: the enumerator runs on its own thread; each record it finds is handed to the page
// shown, when that page takes startup records, through a synchronous notification, so the page's
// list is written on the user-interface thread only.

#include "Common/RegistryCommon.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lx::manager {

struct file_reg_info {
    std::string KeyPath; // relative to the root; empty for a shortcut
    HKEY Root = nullptr; // HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER; null for a shortcut
    std::string Name;
    std::string Command;
    std::string FilePath;
    std::string Location;
    bool IsRegistry = false;
    bool Enabled = false;
    bool Removed = false;
    bool Wow64 = false; // found in the 64-bit registry view
};

inline constexpr std::string_view kLocationMachineRun = "Registry\\All Users\\Run";
inline constexpr std::string_view kLocationUserRun = "Registry\\Current User\\Run";
inline constexpr std::string_view kLocationCommonFolder = "All Users Startup Folder";
inline constexpr std::string_view kLocationUserFolder = "Current User Startup Folder";
inline constexpr std::string_view kAllUsersFolder = "AllUsers";
inline constexpr std::string_view kCurUserFolder = "CurUser";
inline constexpr std::string_view kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr std::string_view kDisabledSubKey = "Disabled";

// The start-up keys in enumeration order (below either root).
const std::array<std::string, 8>& StartupKeys();

// What a page that shows startup records implements (besides being the notification target).
class StartupRecordSink {
public:
    virtual ~StartupRecordSink() = default;
    virtual void AddStartupRecord(const file_reg_info& record) = 0;
};

// The program path of a command: "~" expanded to the long path, else cut before the character
// preceding the first "/" (or, without one, the first "-"), then without double quotes.
std::string StartupFilePath(const std::string& command);
// The text after the first "/" from its second character on, else after the first "-".
std::string StartupParameters(const std::string& command);

// The wildcard matcher: the last pattern decides. "*" and "?" make a case-insensitive regular
// expression; a pattern without them matches when the subject, upper-cased, occurs in it.
class TNVLXRegExp {
public:
    void Add(std::string pattern) { patterns_.push_back(std::move(pattern)); }
    bool Match(std::string_view subject) const;

private:
    std::vector<std::string> patterns_;
};

class TNVLXStartupInfo : public common::TNVLXRegistryCommon {
public:
    TNVLXStartupInfo();
    explicit TNVLXStartupInfo(const common::ScanSettingsSource& settings);

    // Read after the thread has ended.
    const std::vector<file_reg_info>& Records() const { return records_; }
    const std::string& CommonStartupFolder() const { return commonStartup_; }
    const std::string& UserStartupFolder() const { return userStartup_; }
    const std::string& DisabledRoot() const { return disabledRoot_; }

protected:
    void ScanRoots(bool CountOnly) override;
    void ValueVisited(HKEY Root, const std::string& KeyPath, const std::string& ValueName,
                      int Level, int DataType, bool Wow64) override;

private:
    void init();
    void add(file_reg_info record);
    void listShortcuts(const std::string& folder);

    std::vector<file_reg_info> records_;
    int phase_ = 0;
    std::vector<std::string> folders_;
    std::string disabledRoot_;
    std::string commonStartup_;
    std::string userStartup_;
    TNVLXRegExp lnk_;
};

} // namespace lx::manager
