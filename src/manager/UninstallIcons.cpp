/*
 * Chooses the file whose icon stands for an installed program. FindIconFile tries, in order: the
 * DisplayIcon path and its index, the Windows Installer cache under the Windows folder for msiexec
 * commands, an IconFileSearch of the program folder one level deep, and finally the uninstall
 * command when it is an existing file. The holds-icon test is passed in, so the search can use
 * FileHoldsIcon, another check, or an empty function that accepts every candidate.
 */
#include "manager/UninstallIcons.h"

#include "Common/SharedText.h"
#include "manager/UninstallFolder.h"
#include "platform/system/FileIcons.h"
#include "platform/text/Encoding.h"
#include "platform/win32/FileApi.h"

#include <cstdint>
#include <vector>

namespace lx::manager {

namespace {

// Returns the extension lower-cased with its dot, so "SETUP.ICO" gives ".ico"; a name without a
// dot gives an empty string.
std::string extensionOf(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : text::asciiLower(name.substr(dot));
}

} // namespace

bool FileHoldsIcon(const std::string& windowsPath) {
    return platform::fileHoldsIcon(windowsPath);
}

std::string IconFileSearch(const std::string& folder, int depth, int maximumDepth,
                           const HoldsIconFn& holdsIcon) {
    const std::string base = WithBackslash(folder);
    // An empty folder gives an empty base, and nothing is searched.
    if (base.empty())
        return {};
    std::vector<std::string> files, folders;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((base + "*.*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return {};
    do {
        const std::string name = data.cFileName;
        // Any entry whose attributes are not exactly FILE_ATTRIBUTE_DIRECTORY is listed with the
        // files, so it is never descended into.
        if (data.dwFileAttributes != FILE_ATTRIBUTE_DIRECTORY)
            files.push_back(name);
        else if (name != "." && name != "..")
            folders.push_back(name);
    } while (FindNextFileA(search, &data));
    FindClose(search);

    // An ".ico" file is returned without the holds-icon test.
    for (const std::string& name : files)
        if (extensionOf(name) == ".ico")
            return base + name;
    // Every ".exe" is tried before any ".dll"; an empty holdsIcon accepts every candidate.
    for (const char* ext : {".exe", ".dll"})
        for (const std::string& name : files)
            if (extensionOf(name) == ext &&
                text::asciiLower(name).find("unins") == std::string::npos &&
                (!holdsIcon || holdsIcon(base + name)))
                return base + name;
    // Sub-folders are searched depth-first in listing order; with depth 0 and maximum 1, only the
    // direct sub-folders are searched, not theirs.
    if (depth < maximumDepth)
        for (const std::string& sub : folders)
            if (std::string found = IconFileSearch(base + sub, depth + 1, maximumDepth, holdsIcon);
                !found.empty())
                return found;
    return {};
}

TIconChoice FindIconFile(const TUninstallEntry& entry, const std::string& folder,
                         const std::string& windowsFolder, const HoldsIconFn& holdsIcon) {
    TIconChoice choice;
    std::string icon = entry.DisplayIcon;
    // The text after the first comma is read as the icon index; a value outside the int range
    // becomes 0.
    if (const auto comma = icon.find(','); comma != std::string::npos) {
        const std::int64_t index = common::DigitsValue(icon.substr(comma + 1));
        choice.Index = index >= INT32_MIN && index <= INT32_MAX ? static_cast<int>(index) : 0;
        icon.resize(comma);
    }
    // Installers write "path" with quotes as often as without.
    if (icon.size() >= 2 && icon.front() == '"' && icon.back() == '"')
        icon = icon.substr(1, icon.size() - 2);
    // The display icon is used as it is when it names an existing file, whatever its extension and
    // without the holds-icon test.
    if (IsExistingFile(icon)) {
        choice.File = icon;
        return choice;
    }
    std::string found;
    if (text::asciiLower(entry.UninstallCommand).find("msiexec.exe") != std::string::npos) {
        // Forms the Installer cache path by appending to windowsFolder, which must end with a
        // backslash for this path to be right.
        const std::string cache = windowsFolder + "Installer\\" + entry.KeyName + "\\";
        if (IsExistingFile(cache + "ARPPRODUCTICON.exe")) {
            choice.File = cache + "ARPPRODUCTICON.exe";
            return choice;
        }
        // Searches the cache folder and its direct sub-folders.
        found = IconFileSearch(cache, 0, 1, holdsIcon);
    }
    // The program folder is searched only when the cache gave nothing.
    if (found.empty() && !folder.empty())
        found = IconFileSearch(folder, 0, 1, holdsIcon);
    if (!found.empty())
        choice.File = found;
    else if (IsExistingFile(entry.UninstallCommand))
        choice.File = entry.UninstallCommand;
    return choice;
}

} // namespace lx::manager
