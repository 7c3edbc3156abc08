/*
 * Lists startup entries as file_reg_info records in four phases kept in phase_: the Run-type keys
 * under both roots, their "Disabled" sub-keys, the two Startup folders, and the AllUsers and
 * CurUser sub-folders of the backup folder. Registry values come back through ValueVisited from
 * the walk that ScanRoots starts, and shortcuts come through listShortcuts; the phase decides
 * whether a record counts as enabled. Each record is stored and, when a notify target exists, is
 * passed to a StartupRecordSink through the dispatcher. The folder paths are fixed when the object
 * is built.
 */
#include "manager/StartupInfo.h"

#include "Common/PathProbe.h"
#include "Common/RegKeyHandle.h"
#include "Common/ScanNotify.h"
#include "Common/SharedBackupFolder.h"
#include "Common/SharedText.h"
#include "platform/system/ShellLink.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/RegistryApi.h"
#include "platform/win32/SystemApi.h"

#include <regex>

namespace lx::manager {

namespace {

std::string specialFolder(int csidl) {
    char path[MAX_PATH + 1] = {};
    if (!SHGetSpecialFolderPathA(nullptr, path, csidl, FALSE))
        return {};
    return path;
}

// A key both registry views open as one stored key (all of the user's, and the machine's keys
// that are not redirected): its entries were listed in the default view already.
bool sharedWithDefaultView(HKEY root, const std::string& key) {
    const common::RegKeyHandle native(root, key, KEY_QUERY_VALUE);
    const common::RegKeyHandle wide(root, key, KEY_QUERY_VALUE | KEY_WOW64_64KEY);
    // Both views must open the key and resolve to the same stored key. If either view fails to
    // open it, the key counts as separate and is walked again.
    return native && wide && RegIsSameKey(native.get(), wide.get());
}

std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder;
}

// Attributes a listed shortcut may carry: read-only, hidden, system, volume label, directory,
// archive.
constexpr DWORD kListedAttributes = 0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x20;

} // namespace

// Each machine path begins with "SOFTWARE", which ScanRoots replaces with "Software" to form the
// user's path.
const std::array<std::string, 8>& StartupKeys() {
    static const std::array<std::string, 8> keys = {
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\Run",
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunServicesOnce",
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunServices",
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnceEx",
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce\\Setup",
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce",
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunEx",
        "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run"};
    return keys;
}

std::string StartupFilePath(const std::string& command) {
    std::string path = command;
    // A command containing a tilde is expanded to its long form. Otherwise the command is cut
    // short at the first slash or, if there is none, the first dash. Quotes are removed last.
    if (path.find('~') != std::string::npos) {
        path = common::ExpandLongPath(path);
    } else if (const auto slash = path.find('/'); slash != std::string::npos) {
        path = path.substr(0, slash == 0 ? 0 : slash - 1);
    } else if (const auto dash = path.find('-'); dash != std::string::npos) {
        path = path.substr(0, dash == 0 ? 0 : dash - 1);
    }
    return common::RemoveChar(path, '"');
}

// The parameters are everything after the first slash, or else after the first dash; a command
// with neither has no parameters.
std::string StartupParameters(const std::string& command) {
    if (const auto slash = command.find('/'); slash != std::string::npos)
        return command.substr(slash + 1);
    if (const auto dash = command.find('-'); dash != std::string::npos)
        return command.substr(dash + 1);
    return {};
}

bool TNVLXRegExp::Match(std::string_view subject) const {
    bool result = false;
    for (const std::string& pattern : patterns_) {
        if (pattern.find_first_of("*?") == std::string::npos) {
            std::string upperPattern = pattern, upperSubject(subject);
            for (char& c : upperPattern)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            for (char& c : upperSubject)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            result = upperPattern.find(upperSubject) != std::string::npos;
            continue;
        }
        // A wildcard pattern becomes a case-insensitive regular expression, with "*" turned into
        // ".*", "?" into "." and other special characters escaped. For example, "*.lnk" gives
        // "..*\.lnk$".
        std::string expression = pattern.front() == '*' || pattern.front() == '?' ? "." : "^";
        for (char c : pattern) {
            if (c == '.' || c == '$' || c == '^' || c == '(' || c == ')' || c == '[' || c == ']' ||
                c == '{' || c == '}' || c == '+' || c == '|' || c == '\\')
                expression += '\\';
            if (c == '*')
                expression += ".*";
            else if (c == '?')
                expression += '.';
            else
                expression += c;
        }
        if (pattern.back() != '*' && pattern.back() != '?')
            expression += '$';
        const std::regex re(expression, std::regex::icase | std::regex::ECMAScript);
        result = std::regex_search(subject.begin(), subject.end(), re);
    }
    return result;
}

TNVLXStartupInfo::TNVLXStartupInfo() {
    init();
}

TNVLXStartupInfo::TNVLXStartupInfo(const common::ScanSettingsSource& settings)
    : TNVLXRegistryCommon(settings) {
    init();
}

void TNVLXStartupInfo::init() {
    lnk_.Add("*.lnk");
    // The trailing backslash lets the sub-folder names be appended directly.
    disabledRoot_ = withSlash(common::GetBackupFolder());
    commonStartup_ = specialFolder(CSIDL_COMMON_STARTUP);
    userStartup_ = specialFolder(CSIDL_STARTUP);
    folders_ = {commonStartup_, userStartup_};
}

void TNVLXStartupInfo::ScanRoots(bool CountOnly) {
    // A count-only pass lists nothing.
    if (CountOnly)
        return;
    const std::string disabled = std::string(kRunKey) + "\\" + std::string(kDisabledSubKey);
    // The default view is walked first, then the 64-bit view. In the second pass, a key that both
    // views share is skipped so its values are not listed twice.
    for (const bool wow64 : {false, true}) {
        const auto walk = [&](HKEY root, const std::string& key) {
            if (!wow64 || !sharedWithDefaultView(root, key))
                WalkKeysRaw(root, key, wow64, true, 0, 1, "");
        };
        phase_ = 0;
        for (const std::string& key : StartupKeys()) {
            walk(HKEY_LOCAL_MACHINE, key);
            // Replacing the first 8 characters turns "SOFTWARE\Microsoft\...\Run" into
            // "Software\Microsoft\...\Run" under the user's root.
            walk(HKEY_CURRENT_USER, "Software" + key.substr(8));
        }
        phase_ = 1;
        // Values under the "Disabled" sub-keys come back in phase 1, so they are recorded as
        // disabled.
        walk(HKEY_LOCAL_MACHINE, disabled);
        walk(HKEY_CURRENT_USER, "Software" + disabled.substr(8));
    }
    phase_ = 2;
    // An empty folder path, from a failed lookup, is skipped, and a stop request ends the folder
    // loop.
    for (const std::string& folder : folders_)
        if (!folder.empty() && !StopFlag())
            listShortcuts(folder);
    phase_ = 3;
    for (std::string_view sub : {kAllUsersFolder, kCurUserFolder})
        if (!StopFlag())
            listShortcuts(disabledRoot_ + std::string(sub));
}

void TNVLXStartupInfo::ValueVisited(HKEY Root, const std::string& KeyPath,
                                    const std::string& ValueName, int, int, bool Wow64) {
    std::string command = ReadValueText(Root, KeyPath, ValueName, Wow64, false);
    // If the read in the 64-bit view comes back empty, it is retried in the default view.
    if (command.empty() && Wow64)
        command = ReadValueText(Root, KeyPath, ValueName, false, false);
    file_reg_info record;
    record.KeyPath = KeyPath;
    record.Root = Root;
    record.Name = ValueName;
    record.Command = command;
    record.FilePath = StartupFilePath(command);
    record.Location =
        std::string(Root == HKEY_LOCAL_MACHINE ? kLocationMachineRun : kLocationUserRun);
    record.IsRegistry = true;
    // Only values found in phase 0 are enabled; values under a "Disabled" sub-key are not.
    record.Enabled = phase_ == 0;
    record.Wow64 = Wow64;
    add(std::move(record));
}

void TNVLXStartupInfo::listShortcuts(const std::string& folder) {
    WIN32_FIND_DATAA found{};
    HANDLE find = FindFirstFileA((withSlash(folder) + "*.*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        // Any attribute outside the listed set, such as a reparse point or an offline file, keeps
        // the entry off the list.
        if (found.dwFileAttributes & ~kListedAttributes)
            continue;
        // Case-sensitive: a capital ".LNK" is not listed.
        if (name.find(".lnk") == std::string::npos)
            continue;
        file_reg_info record;
        // The name drops its last extension: "App.lnk" gives "App".
        record.Name = name.substr(0, name.rfind('.'));
        record.FilePath = withSlash(folder) + name;
        // The target is read only for paths that the "*.lnk" pattern matches. A shortcut that
        // fails to load keeps an empty command.
        if (lnk_.Match(record.FilePath)) {
            platform::ShellLink link;
            if (link.Load(record.FilePath.c_str()) == S_OK) {
                char target[MAX_PATH + 1] = {};
                link.GetPath(target, sizeof target);
                record.Command = target;
            }
        }
        // In phase 2 the location depends on which Startup folder is being listed; in phase 3 it
        // comes from the sub-folder name in the path.
        if (phase_ == 2)
            record.Location = std::string(folder == commonStartup_ ? kLocationCommonFolder
                                          : folder == userStartup_ ? kLocationUserFolder
                                                                   : "");
        else if (folder.find(kAllUsersFolder) != std::string::npos)
            record.Location = std::string(kLocationCommonFolder);
        else if (folder.find(kCurUserFolder) != std::string::npos)
            record.Location = std::string(kLocationUserFolder);
        record.Enabled = phase_ == 2;
        add(std::move(record));
    } while (FindNextFileA(find, &found) && !StopFlag());
    FindClose(find);
}

void TNVLXStartupInfo::add(file_reg_info record) {
    // The record is stored before any notification, so the list is complete even when there is no
    // notify target.
    records_.push_back(record);
    if (!common::NotifyTarget())
        return;
    // The record reaches a sink only when the notify target is a StartupRecordSink.
    common::CurrentNotifyDispatcher()->Send([&record] {
        if (auto* sink = dynamic_cast<StartupRecordSink*>(common::NotifyTarget()))
            sink->AddStartupRecord(record);
    });
}

} // namespace lx::manager
