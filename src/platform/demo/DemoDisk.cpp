// Drive C: of the demo machine: the Windows folder, program folders, ProgramData and the user's
// profile, as a Wine prefix lays them out. Files hold a line of text; nothing here is a real
// program. Every path a valid registry entry names is created here.

#include "platform/demo/DemoBuilder.h"

#include <array>

namespace lx::platform::demo {

namespace {

// Placeholder programs carry names of their own: a file named like one of Wine's modules
// (kernel32.dll, notepad.exe ...) would be loaded by Wine in place of its own and stop it.
constexpr std::array kWindowsPrograms = {"IsUninst.exe", "demoedit.exe"};

constexpr std::array kSystemPrograms = {"demopad.exe",   "demorun.exe", "demoshared.dll",
                                        "demosaver.scr", "himem.sys",   "demoansi.sys",
                                        "RSACi.rat"};

constexpr std::array kDrivers = {"democodec.sys", "demosvc.sys"};

constexpr std::array kFonts = {"arial.ttf",     "arialbd.ttf", "cour.ttf",    "times.ttf",
                               "tahoma.ttf",    "segoeui.ttf", "marlett.ttf", "symbol.ttf",
                               "wingding.ttf",  "lucon.ttf",   "sserife.fon", "demosans.ttf",
                               "demoserif.ttf", "demomono.ttf"};

constexpr std::array kMedia = {"chimes.wav",
                               "chord.wav",
                               "ding.wav",
                               "notify.wav",
                               "tada.wav",
                               "Windows Ding.wav",
                               "Windows Exclamation.wav",
                               "Windows Critical Stop.wav",
                               "Windows Notify.wav",
                               "Windows Navigation Start.wav",
                               "Windows Logon Sound.wav"};

// Installed in the Program Files folder of each bitness.
constexpr std::array kSuiteFiles = {
    "suite.exe",     "tray.exe",          "sync.exe",       "update.exe", "viewer.exe",
    "uninstall.exe", "oldtray.exe",       "demosvc.exe",    "suite.dll",  "demobho.dll",
    "bin\\tool.exe", "Help\\demoold.hlp", "Help\\suite.chm"};

} // namespace

void writeDisk(DemoBuilder& b) {
    const std::string win = "C:\\windows";
    for (const char* p : kWindowsPrograms)
        b.program(win + "\\" + p);
    for (const char* d : {"inf", "Temp", "cursors", "Installer", "Microsoft.NET\\Framework",
                          "Microsoft.NET\\Framework\\v4.0.30319"})
        b.dir(win + "\\" + d);
    b.file(win + "\\help\\demohelp.hlp", "demo help file\r\n");
    b.file(win + "\\help\\demohelp.chm", "demo help file\r\n");
    for (const char* f : kFonts)
        b.file(win + "\\Fonts\\" + f, "demo font file\r\n");
    for (const char* m : kMedia)
        b.file(win + "\\media\\" + m, "RIFF demo sound\r\n");

    const std::string sys = win + "\\system32";
    b.dir(sys);
    if (b.win64())
        b.dir(win + "\\syswow64");
    for (const char* p : kSystemPrograms)
        b.program(sys + "\\" + p);
    for (int i = 0; i < 20; ++i)
        b.program(sys + "\\demo" + (i < 10 ? "0" : "") + std::to_string(i) + ".dll");
    for (const char* d : kDrivers)
        b.program(sys + "\\drivers\\" + d);
    b.dir(sys + "\\drivers\\etc");

    for (Bits bits : {Bits::Native, Bits::Wow}) {
        const std::string pf = b.programFiles(bits);
        for (const char* f : kSuiteFiles)
            b.program(pf + "\\Demo Suite\\" + f);
        b.file(pf + "\\Demo Suite\\helper.cmd", "@echo off\r\n");
        b.file(pf + "\\Demo Suite\\readme.txt", "Demo Suite 4.2\r\n");
        b.dir(pf + "\\Demo Suite\\plugins");
        b.program(pf + "\\Common Files\\Demo Shared\\demo.dll");
    }
    // The application folder of the 32-bit program.
    b.program(b.programFilesX86() + "\\Nordavin\\Lumivex\\unins000.exe");

    const std::string common = "C:\\ProgramData\\Microsoft\\Windows";
    for (const char* d : {"Start Menu\\Programs\\Startup",
                          "Start Menu\\Programs\\Administrative Tools", "Templates"})
        b.dir(common + "\\" + d);
    b.dir("C:\\ProgramData\\DemoVendor\\Logs");

    for (const char* d :
         {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos", "Favorites"})
        b.dir(std::string("C:\\users\\Public\\") + d);
    b.dir("C:\\users\\Default");

    const std::string home = b.profile();
    for (const char* d : {"Desktop", "Downloads", "Music", "Videos", "Favorites", "Links",
                          "Contacts", "Saved Games", "Searches", "Documents\\Exports"})
        b.dir(home + "\\" + d);
    for (const char* f : {"notes.txt", "todo.txt", "letter.doc", "report.doc", "demo-project.dmp"})
        b.file(home + "\\Documents\\" + f, "demo document\r\n");
    b.file(home + "\\Pictures\\holiday.jpg", "demo picture\r\n");
    const std::string roaming = home + "\\AppData\\Roaming\\Microsoft\\Windows";
    for (const char* d : {"Start Menu\\Programs\\Startup", "Recent", "SendTo", "Templates",
                          "Network Shortcuts", "Printer Shortcuts", "Cookies", "Libraries"})
        b.dir(roaming + "\\" + d);
    const std::string local = home + "\\AppData\\Local";
    for (const char* d : {"Temp", "Microsoft\\Windows\\History",
                          "Microsoft\\Windows\\Temporary Internet Files", "DemoVendor\\Cache"})
        b.dir(local + "\\" + d);
    b.dir(home + "\\AppData\\LocalLow");
}

} // namespace lx::platform::demo
