#pragma once
// An uninstall or modify command taken apart as Windows' CreateProcess does, and the plan to run
// it on the host: the program is the quoted name, or, for an unquoted line, the longest prefix
// ending at a blank (or the whole line) that names an existing program file (".exe" tried after
// a name without an extension). A folder is never a program. System programs the command names
// bare or in the Windows folder ("MsiExec.exe /X{...}", "rundll32.exe x.dll,Entry") are the
// machine's own, in its system32 folder. Nothing is ever passed to a host shell.

#include "platform/system/WindowsLauncher.h"
#include "platform/win32/WinTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace lx::manager {

struct TCommandSplit {
    std::string Program;                // Windows path; empty when no program was found
    std::vector<std::string> Arguments; // as the program's C run-time would split them
    bool SystemProgram = false;         // mapped to the machine's own system program
    DWORD Error = 0;                    // Win32 error when there is no program
};

// True for the names of Windows' own programs that installers call ("msiexec.exe", ...).
bool IsSystemProgramName(std::string_view fileName);

// Splits with the machine's files (SystemServices::current()).
TCommandSplit SplitUninstallCommand(std::string_view commandLine);

// The host process to start for the command (Wine with WINEPREFIX set to the machine), or the
// Win32 error Windows would give: ERROR_FILE_NOT_FOUND for a missing program, and also when
// Wine is not installed.
platform::LaunchPlan PlanUninstallCommand(std::string_view commandLine);

} // namespace lx::manager
