/*
 * Splits an uninstall command line into a program and its arguments, and turns that split into a
 * host launch plan. SplitUninstallCommand trims blanks and then handles two forms. A quoted line
 * uses the name between the quotes. An unquoted line first checks whether its first token is a
 * listed system program, and otherwise tries prefixes from longest to shortest, asking a
 * WindowsLauncher built on SystemServices::current() about each one. A system program is mapped to
 * system32 under the Windows directory without any file lookup. PlanUninstallCommand runs the
 * split, hands the program to the launcher's forProgram and adds WINEDEBUG=-all when the plan has
 * no error.
 */
#include "manager/UninstallCommand.h"

#include "platform/system/CommandLine.h"
#include "platform/system/SystemServices.h"
#include "platform/text/Encoding.h"

#include <array>

namespace lx::manager {

namespace {

// Only the file name is compared against this list, case-insensitively, after ".exe" has been
// added to a name that has no dot (see systemProgramOf).
constexpr std::array kSystemPrograms = {
    "msiexec.exe", "rundll32.exe", "regsvr32.exe", "cmd.exe",     "reg.exe",
    "control.exe", "explorer.exe", "wscript.exe",  "cscript.exe", "notepad.exe"};

// Returns the text after the last backslash or slash, or the whole path when it has neither;
// "C:\Win\cmd" gives "cmd".
std::string lastComponent(std::string_view path) {
    const auto cut = path.find_last_of("\\/");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// Returns the text before the last separator, without it. A bare name gives an empty result, so
// systemProgramOf accepts a bare system program name without checking any folder.
std::string folderPart(std::string_view path) {
    const auto cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut));
}

// The file name of a system program the token names bare or in one of the Windows folders.
std::string systemProgramOf(std::string_view token, const std::string& windowsDir) {
    // A name with any dot keeps its extension: "rundll32" is checked as "rundll32.exe", but "x.y"
    // is checked as it stands.
    std::string name = lastComponent(token);
    if (name.find('.') == std::string::npos)
        name += ".exe";
    if (!IsSystemProgramName(name))
        return {};
    const std::string folder = folderPart(token);
    if (folder.empty())
        return name;
    // The folder must equal, ignoring case, one of twelve forms: the Windows directory, %windir%
    // or %SystemRoot%, each alone or followed by system32, syswow64 or sysnative.
    // "%windir%\system32\reg.exe" passes; "D:\tools\reg.exe" does not.
    for (const char* sub : {"", "\\system32", "\\syswow64", "\\sysnative"})
        for (const std::string& windows :
             {windowsDir, std::string("%windir%"), std::string("%SystemRoot%")})
            if (text::equalsNoCase(folder, windows + sub))
                return name;
    return {};
}

// The program always points at system32 under the Windows directory, whichever accepted folder the
// command named. Error is never set here, so it stays 0.
TCommandSplit systemProgram(const std::string& name, const std::string& windowsDir,
                            std::string_view rest) {
    TCommandSplit split;
    split.Program = windowsDir + "\\system32\\" + name;
    split.Arguments = platform::splitArguments(rest);
    split.SystemProgram = true;
    return split;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

bool IsSystemProgramName(std::string_view fileName) {
    for (const char* p : kSystemPrograms)
        if (text::equalsNoCase(fileName, p))
            return true;
    return false;
}

TCommandSplit SplitUninstallCommand(std::string_view line) {
    TCommandSplit split;
    // Error starts as not found, so any return below that finds no program reports
    // ERROR_FILE_NOT_FOUND.
    split.Error = ERROR_FILE_NOT_FOUND;
    auto services = platform::SystemServices::current();
    while (!line.empty() && isBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back()))
        line.remove_suffix(1);
    if (line.empty() || !services) {
        // An empty or all-blank line gives ERROR_INVALID_PARAMETER; a missing SystemServices is
        // reported as not found.
        split.Error = line.empty() ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND;
        return split;
    }
    const std::string windowsDir = services->windowsDirectory();
    platform::WindowsLauncher launcher(*services);
    // Only an existing file that is not a directory counts as a program; the launcher's error code
    // is dropped.
    auto programAt = [&](std::string_view name) -> std::optional<platform::WindowsFile> {
        DWORD error = 0;
        auto file = launcher.find(name, "", true, error);
        if (!file || file->isDirectory)
            return std::nullopt;
        return file;
    };

    if (line.front() == '"') {
        // The name runs to the closing quote, or to the end of a line that has none.
        const auto close = line.find('"', 1);
        const std::string_view name =
            line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        const std::string_view rest =
            close == std::string_view::npos ? std::string_view{} : line.substr(close + 1);
        // A quoted system program name is redirected to system32 even when the quoted path itself
        // does not exist.
        if (const std::string sys = systemProgramOf(name, windowsDir); !sys.empty())
            return systemProgram(sys, windowsDir, rest);
        if (auto file = programAt(name)) {
            split.Program = file->windowsPath;
            split.Arguments = platform::splitArguments(rest);
            split.Error = 0;
        }
        return split;
    }

    // In the unquoted form, the system-program test looks only at the text up to the first blank
    // or tab.
    const auto firstBlank = line.find_first_of(" \t");
    const std::string_view first = line.substr(0, firstBlank);
    if (const std::string sys = systemProgramOf(first, windowsDir); !sys.empty())
        return systemProgram(sys, windowsDir,
                             firstBlank == std::string_view::npos ? std::string_view{}
                                                                  : line.substr(firstBlank));
    // The longest prefix that is a program: "C:\Program Files\App\un.exe /x" is tried whole,
    // then as "C:\Program Files\App\un.exe".
    for (std::size_t end = line.size(); end > 0; --end) {
        // A cut is tried only at the line's end or at the first blank of a run of blanks. For "a
        // b", the cuts tried are "a  b" and then "a"; "a " is never tried, and no cut falls inside
        // a word.
        if (end < line.size() && !isBlank(line[end]))
            continue;
        if (end < line.size() && end > 0 && isBlank(line[end - 1]))
            continue;
        // A blank inside a folder's name ends no program: "C:\Program Files\..." never runs
        // a "C:\Program.exe".
        if (end < line.size())
            if (const auto slash = line.find('\\', end); slash != std::string_view::npos) {
                DWORD ignored = 0;
                const auto folder = launcher.find(line.substr(0, slash), "", false, ignored);
                if (folder && folder->isDirectory)
                    continue;
            }
        if (auto file = programAt(line.substr(0, end))) {
            split.Program = file->windowsPath;
            // The arguments start at the cut, so their leading blank is passed to splitArguments
            // as well.
            split.Arguments = platform::splitArguments(line.substr(end));
            split.Error = 0;
            return split;
        }
    }
    // Reached when no prefix matched: Program is still empty and Error is still
    // ERROR_FILE_NOT_FOUND.
    return split;
}

// The split does its own SystemServices lookup. The plan takes the split's error, falling back to
// ERROR_FILE_NOT_FOUND when that error is 0 or the services are gone.
platform::LaunchPlan PlanUninstallCommand(std::string_view commandLine) {
    platform::LaunchPlan plan;
    const TCommandSplit split = SplitUninstallCommand(commandLine);
    auto services = platform::SystemServices::current();
    if (split.Program.empty() || !services) {
        plan.error = split.Error ? split.Error : ERROR_FILE_NOT_FOUND;
        return plan;
    }
    platform::WindowsLauncher launcher(*services);
    platform::WindowsFile program{split.Program, {}, false};
    plan = launcher.forProgram(program, split.Arguments, "");
    // WINEDEBUG is set to "-all" only for a plan without an error.
    if (!plan.error)
        plan.request.setEnv.emplace_back("WINEDEBUG", "-all");
    return plan;
}

} // namespace lx::manager
