// Traps: entries naming files that exist (or that cannot be checked, on a network share),
// written the ways real installers write them. A correct scan reports none of them; each is
// listed as a trap in planted.tsv. A few faults sit beside them, spelt the same ways, so that
// the same spellings are also seen to find what is missing.

#include "platform/demo/DemoBuilder.h"

namespace lx::platform::demo {

namespace {

using B = DemoBuilder;

const std::string kHklm = "HKEY_LOCAL_MACHINE\\SOFTWARE\\";
const std::string kHkcu = "HKEY_CURRENT_USER\\";
const std::string kCv = "Microsoft\\Windows\\CurrentVersion";
const std::string kNtCv = "Microsoft\\Windows NT\\CurrentVersion";
const std::string kCvUser = "Software\\Microsoft\\Windows\\CurrentVersion";
const std::string kCvDeep = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// Files of the traps, in the folders where each program lives.
void writeTrapFiles(DemoBuilder& b) {
    const std::string native = b.programFiles(Bits::Native);
    b.program(native + "\\Only64\\app64.exe");
    b.file(native + "\\Tom & Jerry\\run.bat", "@echo off\r\n");
    b.file(native + "\\D\xC3\xA9mo\\run.bat", "@echo off\r\n");
    b.program(native + "\\\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0\xD0\xBC\xD0\xBC\xD0\xB0"
                       "\\app.exe");
    b.file(b.profile() + "\\Documents\\my;file.txt", "demo document\r\n");
    // One file only in the real system folder, one only in SysWOW64 (on win32 both are in
    // the one system folder).
    const std::string sys = "C:\\windows\\system32\\";
    b.file(sys + "demoreal64.exe", "MZ demo program file\r\n");
    b.file(sys + "demohelp64.hlp", "demo help file\r\n");
    b.file(sys + "drivers\\demoreal64.sys", "MZ demo driver\r\n");
    b.file((b.win64() ? "C:\\windows\\syswow64\\" : sys) + "demowow32.exe",
           "MZ demo program file\r\n");
    // Fonts Wine serves from its own installation, not from the prefix.
    for (const char* font : {"coure.fon", "demowine.ttf"})
        b.wineFont(font);
}

void writeRunTraps(DemoBuilder& b) {
    const std::string suite = "C:\\Program Files\\Demo Suite";
    // Sections 8 and 10 read both Run keys; the machine's 64-bit one in its native view.
    RegKey& run64 = b.software(Bits::Native, kCv + "\\Run");
    const std::string runKey = kHklm + kCv + "\\Run";
    const Views native = Views::Native;
    const auto trap64 = [&](const std::string& name, const std::string& data, bool expand) {
        expand ? B::expandSz(run64, name, data) : B::sz(run64, name, data);
        b.trap(8, runKey, name, native);
    };
    // A 64-bit entry names the native folder with the variable a 32-bit reader expands to the
    // x86 one.
    trap64("DemoOnly64", "%ProgramFiles%\\Only64\\app64.exe", true);
    trap64("DemoOnly64W6432", "\"%ProgramW6432%\\Only64\\app64.exe\" -tray", true);
    trap64("DemoReal64", "C:\\windows\\system32\\demoreal64.exe", false);
    trap64("DemoRundll",
           "C:\\windows\\system32\\rundll32.exe \"" + suite + "\\suite.dll\",DemoSetup 1", false);

    RegKey& run32 = b.software(Bits::Wow, kCv + "\\Run");
    const auto trap32 = [&](const std::string& name, const std::string& data, bool expand) {
        expand ? B::expandSz(run32, name, data) : B::sz(run32, name, data);
        b.trap(8, runKey, name, Views::Wow);
    };
    trap32("DemoWow32", "C:\\windows\\system32\\demowow32.exe /min", false);
    trap32("DemoX86Viewer", "%ProgramFiles(x86)%\\Demo Suite\\viewer.exe", true);
    b.ref(b.programFilesX86() + "\\Demo Suite\\viewer.exe");

    // The user's Run key: one key in both views.
    RegKey& run = b.hkcu(kCvUser + "\\Run");
    const auto trapUser = [&](const std::string& name, const std::string& data) {
        B::sz(run, name, data);
        b.trap(8, kHkcu + kCvUser + "\\Run", name, Views::Both);
        b.trap(10, kHkcu + kCvDeep + "\\Run", name, Views::Both);
    };
    trapUser("DemoSlash", suite + "/suite.exe");
    trapUser("DemoDots", "C:\\PROGRA~1\\DEMOSU~1\\..\\DEMOSU~1\\suite.exe");
    trapUser("DemoAmpersand", "\"C:\\Program Files\\Tom & Jerry\\run.bat\" -x");
    trapUser("DemoCyrillic", "C:\\Program Files\\\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\xD0\xB0"
                             "\xD0\xBC\xD0\xBC\xD0\xB0\\app.exe");
    trapUser("DemoList", suite + "\\suite.exe;" + suite + "\\tray.exe");
    // A program on a network share: no share can be reached, so it is not known to be missing.
    trapUser("DemoNetwork", "\\\\fileserver\\tools\\sync.exe /quiet");

    // Faults in the same spellings: a short name below an existing folder, a short name
    // below a missing one, a rundll32 line whose library is gone.
    B::sz(run, "DemoGoneShort", "C:\\PROGRA~1\\DEMOSU~1\\goneshort.exe -q");
    b.gone(suite + "\\goneshort.exe");
    b.expect(8, kHkcu + kCvUser + "\\Run", "DemoGoneShort", Views::Both);
    b.expect(10, kHkcu + kCvDeep + "\\Run", "DemoGoneShort", Views::Both);
    B::sz(run, "DemoGoneRundll",
          "C:\\windows\\system32\\rundll32.exe C:\\Program Files\\Demo Gone\\gone.dll,Start");
    b.gone("C:\\Program Files\\Demo Gone\\gone.dll");
    b.expect(8, kHkcu + kCvUser + "\\Run", "DemoGoneRundll", Views::Both);
    b.expect(10, kHkcu + kCvDeep + "\\Run", "DemoGoneRundll", Views::Both);
}

void writeUninstallTraps(DemoBuilder& b) {
    const std::string native = b.programFiles(Bits::Native);
    const auto entry = [&](const std::string& id, const std::string& command,
                           const std::string& location) {
        RegKey& k = b.software(Bits::Native, kCv + "\\Uninstall\\" + id);
        B::sz(k, "DisplayName", id);
        B::sz(k, "Publisher", "DemoSoft");
        B::expandSz(k, "UninstallString", command);
        B::expandSz(k, "InstallLocation", location);
        const std::string key = kHklm + kCv + "\\Uninstall\\" + id;
        for (int section : {9, 10}) {
            b.trap(section, key, "UninstallString", Views::Native);
            b.trap(section, key, "InstallLocation", Views::Native);
        }
    };
    entry("DemoOnly64", "%ProgramFiles%\\Only64\\app64.exe /uninstall", "%ProgramFiles%\\Only64");
    entry("DemoHelperCmd", native + "\\Demo Suite\\helper.cmd --remove", native + "\\Demo Suite");
    entry("DemoTomJerry", native + "\\Tom & Jerry\\run.bat -x", native + "\\Tom & Jerry\\");
    entry("DemoAccent", native + "\\D\xC3\xA9mo\\run.bat -x", native + "\\D\xC3\xA9mo");

    // App Paths: the default value is read by the deep scan, "Path" by both.
    RegKey& app = b.software(Bits::Native, kCv + "\\App Paths\\DemoOnly64.exe");
    B::expandSz(app, "", "%ProgramFiles%\\Only64\\app64.exe");
    B::expandSz(app, "Path", "%ProgramFiles%\\Only64;");
    const std::string appKey = kHklm + kCv + "\\App Paths\\DemoOnly64.exe";
    b.trap(10, appKey, "", Views::Native);
    b.trap(3, appKey, "Path", Views::Native);
}

void writeFileTraps(DemoBuilder& b) {
    // Sections 5, 6 and 11 name files only the real system folder holds, variables and Wine's
    // own fonts.
    RegKey& fonts = b.software(Bits::Native, kNtCv + "\\Fonts");
    const std::string fontsKey = kHklm + kNtCv + "\\Fonts";
    B::sz(fonts, "Demo Arial Expanded (TrueType)", "%WINDIR%\\Fonts\\arial.ttf");
    b.trap(5, fontsKey, "Demo Arial Expanded (TrueType)", Views::Both);
    B::sz(fonts, "Courier 10,12,15", "coure.fon");
    B::sz(fonts, "Demo Wine Sans (TrueType)", "demowine.ttf");
    for (const char* name : {"Courier 10,12,15", "Demo Wine Sans (TrueType)"})
        b.trap(5, fontsKey, name, Views::Both);

    B::sz(b.software(Bits::Native, "Microsoft\\Windows\\Help"), "demohelp64.hlp",
          "C:\\windows\\system32");
    b.trap(6, kHklm + "Microsoft\\Windows\\Help", "demohelp64.hlp", Views::Native);
    B::sz(b.software(Bits::Native, kNtCv + "\\Drivers32\\DemoReal64"), "ImagePath",
          "C:\\windows\\system32\\drivers\\demoreal64.sys");
    b.trap(11, kHklm + kNtCv + "\\Drivers32\\DemoReal64", "ImagePath", Views::Native);

    // Section 14: a document whose name holds ";".
    const std::string mru = kCvUser + "\\Explorer\\ComDlg32\\OpenSaveMRU\\txt";
    B::sz(b.hkcu(mru), "t", b.profile() + "\\Documents\\my;file.txt");
    b.trap(14, kHkcu + mru, "t", Views::Both);
}

} // namespace

void writeTraps(DemoBuilder& b) {
    writeTrapFiles(b);
    writeRunTraps(b);
    writeUninstallTraps(b);
    writeFileTraps(b);
}

} // namespace lx::platform::demo
