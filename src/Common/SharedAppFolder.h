#pragma once
// The application's own folder inside the machine, and where its files lie on the host. Windows
// paths here are ANSI texts, as the Win32 calls take them.

#include "Common/SharedClock.h"
#include "Common/StatFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace lx::common {

// The executable's Windows path (GetModuleFileNameA); empty when no machine is installed.
std::string ModuleFileName();
// The executable's folder, without a final backslash.
std::string ApplicationFolder();
// A file or folder in the application folder.
std::string ApplicationFile(std::string_view name);
// Makes the application folder, one level at a time, where it is missing (an installed program
// has it; a fresh Wine prefix does not), and puts the program's own file ("Lumivex.exe") in it
// when it is not there, so that what names the program (its Run entry) names a file that
// exists. False when the folder still does not exist.
bool EnsureApplicationFolder();

// The host path a Windows path of the machine leads to. Missing components are taken as
// written below the deepest folder that exists, so a file that is yet to be made has a path
// too. Nothing without a machine, or for a path on a drive the machine lacks.
std::optional<std::filesystem::path> MachineHostPath(std::string_view windowsPath);

// The statistics file's Windows path: the executable's path in upper case with ".EXE"
// replaced by ".INI".
std::string StatFileWindowsPath();
// The statistics file of the installed machine. Without a machine its path is empty: reads give
// the defaults and writes fail.
StatFile MachineStatFile(const LocalClock& clock = SystemClock());

} // namespace lx::common
