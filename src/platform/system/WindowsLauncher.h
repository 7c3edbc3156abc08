#pragma once
// How a Windows program, document, folder or URL is started for the machine:
// - "regedit.exe" (any folder, any case) is lumivex-regedit beside our executable, given
//   "--machine <machine folder>";
// - a Windows program of the machine runs under Wine when "wine" is on the host PATH, with
//   WINEPREFIX set to the machine; without Wine it fails as a missing program does on Windows;
// - folders, documents and URLs open with the host's xdg-open.
// Nothing is ever passed to a host shell.

#include "platform/system/HostProcess.h"
#include "platform/system/SystemServices.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::platform {

struct WindowsFile {
    std::string windowsPath;
    std::string hostPath;
    bool isDirectory = false;
};

struct LaunchPlan {
    SpawnRequest request;
    DWORD error = 0; // Win32 error when the plan cannot be made (request then unused)
};

class WindowsLauncher {
public:
    explicit WindowsLauncher(SystemServices& services) : services_(services) {}

    // A file named by a path, or a bare name looked for in `directory`, the application folder,
    // the current folder, the system folder, the Windows folder and the machine's PATH.
    // `programExtension` tries ".exe" after a name without an extension.
    std::optional<WindowsFile> find(std::string_view name, std::string_view directory,
                                    bool programExtension, DWORD& error) const;

    // CreateProcess: the program from `application` or from the command line's first name (an
    // unquoted name with blanks is tried at each blank, as Windows does).
    LaunchPlan forCommandLine(std::string_view application, std::string_view commandLine,
                              std::string_view currentDirectory) const;
    // A located program with its arguments.
    LaunchPlan forProgram(const WindowsFile& program, std::vector<std::string> arguments,
                          std::string_view currentDirectory) const;
    LaunchPlan forRegedit() const;
    // xdg-open of a host path or a URL.
    LaunchPlan forOpen(const std::string& target) const;

    static bool isRegedit(std::string_view name);
    static bool isUrl(std::string_view text);

private:
    std::optional<std::filesystem::path> hostDirectory(std::string_view windowsDir) const;

    SystemServices& services_;
};

} // namespace lx::platform
