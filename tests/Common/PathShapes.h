#pragma once
// Path shapes as real installers write them, and the small 64-bit machine whose files they name:
// each names an existing file (never missing) or a missing one.

#include "Common/TestDrives.h"

namespace lx::common::test {

struct Shape {
    const char* text;
    bool missing;
};

// Written as the registry holds them; the machine below has the files named "existing".
inline const Shape kShapes[] = {
    // Variables of both Program Files folders; a 64-bit program only in the native one.
    {R"(%ProgramFiles%\Only64\app64.exe)", false},
    {R"(%ProgramW6432%\Only64\app64.exe)", false},
    {R"(%ProgramFiles(x86)%\Demo Suite\viewer.exe)", false},
    {R"(%CommonProgramFiles%\Demo Shared\shared64.dll)", false},
    {R"(%ProgramFiles%\Only64\gone64.exe)", true},
    {R"(%ProgramFiles(x86)%\Demo Suite\gone.exe)", true},
    // Separators, quotes and arguments.
    {R"(C:\Program Files\Demo Suite/suite.exe)", false},
    {R"(C:\Program Files\Demo Suite/suite.exe /s)", false},
    {R"("C:\Program Files\Demo Suite\suite.exe" -x)", false},
    {R"(C:\Program Files\Demo Suite\helper.cmd --remove)", false},
    {R"(C:\Program Files\Tom & Jerry\run.bat -x)", false},
    {R"(C:\Program Files\Demo Suite\gone.exe -x)", true},
    {R"(C:\Program Files\Tom & Jerry\gone.bat -x)", true},
    // Short names, "." and "..".
    {R"(C:\PROGRA~1\DEMOSU~1\suite.exe)", false},
    {R"(C:\PROGRA~1\DEMOSU~1\..\DEMOSU~1\suite.exe)", false},
    {R"(C:\PROGRA~1\.\DEMOSU~1\suite.exe -q)", false},
    {R"(C:\PROGRA~1\DEMOSU~1\gone.exe)", true},
    {R"(C:\GONE~1\x.exe)", true},
    {R"(C:\PROGRA~1\GONE~1\x.exe)", true},
    // ";" inside a name, and lists.
    {R"(C:\users\demo\Documents\my;file.txt)", false},
    {R"(C:\Program Files\Demo Suite\suite.exe;C:\Program Files\Demo Suite\tray.exe)", false},
    {R"(C:\Program Files\Gone A\a.exe;C:\Program Files\Gone B\b.exe)", true},
    // The real system folder, seen by the 32-bit process only with redirection off.
    {R"(C:\windows\system32\only64.exe)", false},
    {R"(%SystemRoot%\system32\only32.exe)", false},
    {R"(C:\windows\system32\neither.exe)", true},
    // rundll32 lines: the library decides.
    {R"(C:\windows\system32\rundll32.exe "C:\Program Files\Demo Suite\suite.dll",Setup)", false},
    {R"(rundll32.exe C:\Program Files\Demo Suite\suite.dll,Setup 1)", false},
    {R"(C:\windows\system32\rundll32.exe C:\Program Files\Gone\gone.dll,Setup)", true},
    {R"("C:\windows\system32\rundll32.exe" "C:\Gone\gone.dll",Setup)", true},
    // Network paths: no share can be reached, so none can be known to be missing.
    {R"(\\server\share\gone.exe)", false},
    {R"("\\server\share\setup.exe" /x)", false},
    {R"(\\server\share\a.exe;C:\Program Files\Gone A\a.exe)", false},
    {R"(\\?\C:\Program Files\Demo Suite\suite.exe)", false},
    // Names in other scripts (the machine's code page is UTF-8).
    {"C:\\Program "
     "Files\\\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0\\app.exe",
     false},
    {"\"C:\\Program Files\\D\xC3\xA9mo\\run.bat\" -x", false},
    {"C:\\Program Files\\\xE6\x97\xA5\xE6\x9C\xAC\\\xF0\x9F\x8E\x89.exe", false},
    {"C:\\Program Files\\\xE6\x97\xA5\xE6\x9C\xAC\\gone.exe", true},
    // Variables in font and help entries.
    {R"(%WINDIR%\Fonts\arial.ttf)", false},
    {R"(%WINDIR%\Fonts\gone.ttf)", true},
};

// The files the existing shapes name, on a win64 machine's C: drive.
inline void AddShapeFiles(TestDrives& drives) {
    for (const char* f :
         {"Program Files/Only64/app64.exe", "Program Files/Common Files/Demo Shared/shared64.dll",
          "Program Files/Demo Suite/suite.exe", "Program Files/Demo Suite/tray.exe",
          "Program Files/Demo Suite/suite.dll", "Program Files/Demo Suite/helper.cmd",
          "Program Files/Tom & Jerry/run.bat", "Program Files (x86)/Demo Suite/viewer.exe",
          "users/demo/Documents/my;file.txt", "windows/system32/only64.exe",
          "windows/system32/rundll32.exe", "windows/SysWOW64/only32.exe",
          "windows/SysWOW64/rundll32.exe", "windows/Fonts/arial.ttf",
          "Program "
          "Files/\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0/app.exe",
          "Program Files/D\xC3\xA9mo/run.bat",
          "Program Files/\xE6\x97\xA5\xE6\x9C\xAC/\xF0\x9F\x8E\x89.exe"})
        drives.file(f);
}

} // namespace lx::common::test
