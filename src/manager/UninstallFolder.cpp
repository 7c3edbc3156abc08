/*
 * Finds where an installed program lives and measures it, using ANSI Win32 file calls.
 * ReadSystemFolders gathers the Windows folder, the Program Files folder and its sub-folder names
 * once. FindProgramFolder then tries, in order, the install location, a Program Files sub-folder
 * named like the entry, the uninstall command's folder and finally the readme's folder, stripping
 * quotes and expanding short names on the way. FolderSize adds up the sizes of the files directly
 * inside one folder.
 */
#include "manager/UninstallFolder.h"

#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"
#include "platform/win32/SystemApi.h"

namespace lx::manager {

namespace {

// Expands short 8.3 names. Returns empty when the call fails or the result would not fit the
// buffer.
std::string longPath(const std::string& path) {
    char buffer[MAX_PATH * 4] = {};
    const DWORD n = GetLongPathNameA(path.c_str(), buffer, sizeof buffer);
    if (n == 0 || n >= sizeof buffer)
        return {};
    return std::string(buffer, n);
}

} // namespace

bool IsExistingFile(const std::string& path) {
    if (path.empty())
        return false;
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string WithBackslash(std::string path) {
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return path;
}

std::string ExtractFilePath(const std::string& path) {
    // Also cuts at a colon, so the drive-relative "C:setup.exe" gives "C:".
    const auto cut = path.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

std::vector<std::string> ProgramFolderNames(const std::string& programFiles) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((WithBackslash(programFiles) + "*.*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = data.cFileName;
        if (data.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY && name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return names;
}

TSystemFolders ReadSystemFolders() {
    TSystemFolders f;
    char buffer[MAX_PATH * 4] = {};
    const UINT n = GetWindowsDirectoryA(buffer, sizeof buffer);
    // A zero or too-long result becomes an empty string, which WithBackslash leaves empty.
    f.WindowsFolder = WithBackslash(std::string(buffer, n < sizeof buffer ? n : 0));
    if (SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, 0, buffer) == S_OK)
        f.ProgramFilesFolder = buffer;
    // The Program Files path is kept without a trailing backslash, as TSystemFolders expects.
    if (!f.ProgramFilesFolder.empty() && f.ProgramFilesFolder.back() == '\\')
        f.ProgramFilesFolder.pop_back();
    f.ProgramFolderNames = ProgramFolderNames(f.ProgramFilesFolder);
    return f;
}

std::string FindProgramFolder(const TUninstallEntry& entry, const TSystemFolders& folders) {
    std::string folder;
    const std::string& windows = folders.WindowsFolder;
    const std::string& location = entry.InstallLocation;
    // The install location is used unless it starts with the Windows folder. Only its first
    // WindowsFolder.size() characters are compared, so a shorter location never matches and is
    // always used.
    if (!location.empty() &&
        !text::equalsNoCase(std::string_view(location).substr(0, windows.size()), windows)) {
        folder = WithBackslash(location);
    } else {
        // Otherwise the first Program Files sub-folder whose name exactly equals the display name
        // or the key name is taken; case matters here.
        for (const std::string& name : folders.ProgramFolderNames)
            if (name == entry.DisplayName || name == entry.KeyName) {
                folder = WithBackslash(folders.ProgramFilesFolder) + name + "\\";
                break;
            }
        // Next comes the uninstall command's folder, unless the command's first 40 characters, in
        // lower case, are exactly the msiexec /package form.
        if (folder.empty() &&
            text::asciiLower(std::string_view(entry.UninstallCommand).substr(0, 40)) !=
                "c:\\windows\\system32\\msiexec.exe /package") {
            folder = WithBackslash(ExtractFilePath(entry.UninstallCommand));
            if (folder == "\\")
                folder.clear();
        }
    }
    // Everything from a closing quote followed by a blank is dropped, cutting off arguments that
    // came along with a quoted path.
    if (const auto quote = folder.find("\" "); quote != std::string::npos)
        folder.resize(quote);
    const std::string lower = text::asciiLower(folder);
    // When the folder text mentions "unwise" or "unvise", only the text after the first space is
    // kept, which is the path given to that program as an argument.
    if ((lower.find("unvise") != std::string::npos || lower.find("unwise") != std::string::npos))
        if (const auto space = folder.find(' '); space != std::string::npos)
            folder = folder.substr(space + 1);
    std::erase(folder, '"');
    // Only the exact upper-case "PROGRA~1" triggers long-name expansion. If expansion fails, the
    // folder becomes empty; otherwise a trailing backslash that was there before is ensured again.
    if (folder.find("PROGRA~1") != std::string::npos) {
        const bool slash = folder.back() == '\\';
        folder = longPath(folder);
        if (slash)
            folder = WithBackslash(folder);
    }
    // The readme's folder is the last resort, used only when the readme exists as a file.
    if (folder.empty() && IsExistingFile(entry.Readme))
        folder = ExtractFilePath(entry.Readme);
    return folder;
}

// Only the top level is summed; sub-folders and their contents are skipped. An empty or unreadable
// folder gives 0.
std::int64_t FolderSize(const std::string& folder) {
    if (folder.empty())
        return 0;
    std::int64_t total = 0;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((WithBackslash(folder) + "*.*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            total += static_cast<std::int64_t>((std::uint64_t(data.nFileSizeHigh) << 32) |
                                               data.nFileSizeLow);
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return total;
}

} // namespace lx::manager
