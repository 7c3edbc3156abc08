// The old text configuration files: config.sys and autoexec.bat in C:\, win.ini and system.ini
// in the Windows folder. The configuration-file scanner reads each up to its first empty line
// and reports "<letters c-z>=<drive path>" entries whose path is missing, naming the problem by
// the run of letters c to z just before "=" and the line's index counted from 0.

#include "platform/demo/DemoBuilder.h"

#include <string>
#include <vector>

namespace lx::platform::demo {

namespace {

std::string crlfLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

} // namespace

void writeConfigFiles(DemoBuilder& b) {
    // C:\config.sys
    b.file("C:\\config.sys",
           crlfLines({
               "REM Demo machine start-up configuration",
               "DEVICE=C:\\windows\\system32\\himem.sys",
               // Fault: the CD driver file is gone.
               "DEVICE=C:\\DemoDrv\\gonecd.sys",
               // Near-miss: the line is expanded before the search; the file exists.
               "DEVICEHIGH=%SystemRoot%\\system32\\demoansi.sys",
               "FILES=40",
               "BUFFERS=30",
           }));
    b.ref("C:\\windows\\system32\\himem.sys");
    b.ref("C:\\windows\\system32\\demoansi.sys");
    b.gone("C:\\DemoDrv\\gonecd.sys");
    b.expect(12, "DEVICE", "2", Views::Wow);

    // C:\autoexec.bat
    b.file("C:\\autoexec.bat",
           crlfLines({
               "@ECHO OFF",
               // Near-miss: a list; the path test keeps what follows the first ";", which exists.
               "SET PATH=C:\\windows;C:\\windows\\system32",
               "SET TEMP=C:\\windows\\Temp",
               // Fault: a folder without an extension, found by the second, looser pattern.
               "SET TEMPDIR=C:\\DemoTemp\\Gone",
               // No "=": never an entry.
               "C:\\DemoTemp\\Gone\\start.exe",
           }));
    b.ref("C:\\windows\\system32");
    b.ref("C:\\windows\\Temp");
    b.gone("C:\\DemoTemp\\Gone");
    b.expect(12, "TEMPDIR", "3", Views::Wow);

    // C:\windows\win.ini, as Wine writes it plus an application section.
    b.file("C:\\windows\\win.ini",
           crlfLines({
               "; for 16-bit app support",
               "[fonts]",
               "[extensions]",
               "[mci extensions]",
               "[files]",
               "[Mail]",
               "MAPI=1",
               "[DemoGone]",
               // Fault: "a" is no letter c to z, so the entry is named "stFile".
               "LastFile=C:\\DemoGone\\report.dgn",
               // Near-miss: expanded to the existing help folder.
               "DemoPath=%SystemRoot%\\Help",
               "",
               // Near-miss: after the first empty line nothing is read.
               "[AfterBlank]",
               "Orphan=C:\\DemoGone\\never-read.txt",
           }));
    b.ref("C:\\windows\\help");
    b.gone("C:\\DemoGone\\report.dgn");
    b.gone("C:\\DemoGone\\never-read.txt");
    b.expect(12, "stFile", "8", Views::Wow);

    // C:\windows\system.ini
    b.file("C:\\windows\\system.ini",
           crlfLines({
               "; for 16-bit app support",
               "[386Enh]",
               "woafont=dosapp.fon",
               "EGA80WOA.FON=EGA80WOA.FON",
               "EGA40WOA.FON=EGA40WOA.FON",
               "CGA80WOA.FON=CGA80WOA.FON",
               "CGA40WOA.FON=CGA40WOA.FON",
               "[drivers]",
               "wave=mmdrv.dll",
               "timer=timer.drv",
               "[mci]",
               "[driver32]",
               "[DemoDrivers]",
               // Fault: the virtual device driver is gone.
               "device=C:\\windows\\system32\\drivers\\demogone.vxd",
               // Near-miss: the driver exists (the entry would be named "y").
               "display=C:\\windows\\system32\\demoshared.dll",
           }));
    b.ref("C:\\windows\\system32\\demoshared.dll");
    b.gone("C:\\windows\\system32\\drivers\\demogone.vxd");
    b.expect(12, "device", "13", Views::Wow);
}

} // namespace lx::platform::demo
