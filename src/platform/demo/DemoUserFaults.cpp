// Planted faults and near-misses in the user hives. HKEY_CURRENT_USER and HKEY_USERS show the
// same keys in both registry views, so each fault here is reported once per view.

#include "platform/demo/DemoBuilder.h"

namespace lx::platform::demo {

namespace {

using B = DemoBuilder;

const std::string kHkcu = "HKEY_CURRENT_USER\\";
// The deep and invalid-path scans start at "SOFTWARE", the other sections at "Software".
const std::string kCvUser = "Software\\Microsoft\\Windows\\CurrentVersion";
const std::string kCvDeep = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

} // namespace

void writeUserFaults(DemoBuilder& b) {
    const std::string home = b.profile();
    const std::string gone = "C:\\Program Files\\Demo Gone";
    const std::string suite = "C:\\Program Files\\Demo Suite";

    // Section 1: a user variable naming a missing folder, found after expansion.
    B::expandSz(b.hkcu("Environment"), "DEMO_DATA", "%SystemDrive%\\DemoGone\\Data");
    b.gone("C:\\DemoGone\\Data");
    b.expect(1, kHkcu + "Environment", "DEMO_DATA", Views::Both);
    // Section 1: a folder verb whose quoted program is gone; P2 drops the argument.
    RegKey& verb = b.hkcu("Directory\\shell\\DemoGoneHere");
    B::sz(verb, "", "Open with Demo Gone");
    B::sz(B::sub(verb, "command"), "", "\"" + gone + "\\here.exe\" \"%1\"");
    b.gone(gone + "\\here.exe");
    b.expect(1, kHkcu + "Directory\\shell\\DemoGoneHere\\command", "", Views::Both);

    // Section 3, pass 2: each MUICache value name is a program path; this one is gone. The
    // data is a caption without a path.
    const std::string tool = gone + "\\gonetool.exe";
    B::sz(b.hkcu("Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache"), tool, "Demo Gone Tool");
    b.expect(3, kHkcu + "Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache", tool, Views::Both);

    RegKey& run = b.hkcu(kCvUser + "\\Run");
    // Sections 8 and 10: the quoted program is gone; the switch is cut by the value reader.
    B::sz(run, "DemoGoneAgent", "\"" + gone + "\\agent.exe\" /startup");
    b.gone(gone + "\\agent.exe");
    b.expect(8, kHkcu + kCvUser + "\\Run", "DemoGoneAgent", Views::Both);
    b.expect(10, kHkcu + kCvDeep + "\\Run", "DemoGoneAgent", Views::Both);
    // Section 8 skips ".NET" texts; the deep scan does not.
    const std::string net = "C:\\windows\\Microsoft.NET\\Framework\\v4.0.30319\\demonet.exe";
    B::sz(run, "DemoNetHelper", net);
    b.gone(net);
    b.expect(10, kHkcu + kCvDeep + "\\Run", "DemoNetHelper", Views::Both);
    // Near-miss: the folder is on the user's exclusion list (below).
    B::sz(run, "LegacyAgent", "C:\\LegacyApps\\agent.exe");
    b.gone("C:\\LegacyApps");
    B::sz(b.hkcu("Software\\Nordavin\\Lumivex\\Options"), "ExcludeFolder", "C:\\LegacyApps");

    // Section 10: an application setting naming a deleted export.
    RegKey& settings = b.hkcu("Software\\DemoVendor\\DemoApp\\Settings");
    const std::string export_ = home + "\\Documents\\Exports\\gone-export.csv";
    B::sz(settings, "LastExport", export_);
    b.gone(export_);
    b.expect(10, kHkcu + "SOFTWARE\\DemoVendor\\DemoApp\\Settings", "LastExport", Views::Both);
    // Near-misses: the deep scan skips texts with ";"; "@" marks a resource reference.
    B::sz(settings, "SearchPath", "C:\\DemoGone\\One;C:\\DemoGone\\Two");
    B::sz(settings, "Title", "@" + gone + "\\res.dll,-101");
    // Section 10: the default profile's software settings are walked through HKEY_USERS.
    const std::string log = "C:\\ProgramData\\DemoVendor\\Logs\\gone-service.log";
    B::sz(b.hkuDefault("Software\\DemoVendor\\DemoService"), "LogFile", log);
    b.gone(log);
    b.expect(10, "HKEY_USERS\\.Default\\Software\\DemoVendor\\DemoService", "LogFile", Views::Both);
    // Near-miss: a missing shell folder; the deep scan skips "shell folders" keys.
    const std::string burn = home + "\\AppData\\Local\\Microsoft\\Windows\\Burn\\Burn";
    B::sz(b.hkcu(kCvUser + "\\Explorer\\Shell Folders"), "CD Burning", burn);
    b.gone(burn);

    // Sections 13 and 10: a user file type whose open command names a gone program.
    B::sz(b.hkcu("Software\\Classes\\.dgone"), "", "demogonefile");
    RegKey& type = b.hkcu("Software\\Classes\\demogonefile");
    B::sz(type, "", "Demo Gone Document");
    B::sz(B::sub(type, "shell\\open\\command"), "", "\"" + gone + "\\viewer.exe\" \"%1\"");
    b.gone(gone + "\\viewer.exe");
    b.expect(13, "HKEY_CLASSES_ROOT\\demogonefile", "", Views::Both);
    b.expect(10, kHkcu + "SOFTWARE\\Classes\\demogonefile\\shell\\open\\command", "", Views::Both);

    // Sections 14 and 10: an open/save history entry naming a deleted document.
    const std::string mru = "\\Explorer\\ComDlg32\\OpenSaveMRU";
    RegKey& txt = b.hkcu(kCvUser + mru + "\\txt");
    const std::string notes = home + "\\Documents\\gone-notes.txt";
    B::sz(txt, "c", notes);
    B::sz(txt, "MRUList", "cab");
    b.gone(notes);
    b.expect(14, kHkcu + kCvUser + mru + "\\txt", "c", Views::Both);
    b.expect(10, kHkcu + kCvDeep + mru + "\\txt", "c", Views::Both);
    // Section 14 looks for upper-case drive letters only; the deep scan takes either case.
    RegKey& doc = b.hkcu(kCvUser + mru + "\\doc");
    const std::string letter =
        "c:\\users\\" + std::string(kDemoUser) + "\\Documents\\old-letter.doc";
    B::sz(doc, "b", letter);
    B::sz(doc, "MRUList", "ba");
    b.gone(letter);
    b.expect(10, kHkcu + kCvDeep + mru + "\\doc", "b", Views::Both);

    // Section 15: within three levels of SOFTWARE, a value name that is a missing document;
    // the data is a number, which the deep scan does not read.
    RegKey& recent = b.hkcu("Software\\DemoVendor\\DemoApp\\Recent Projects");
    const std::string project = home + "\\Documents\\gone-project.dmp";
    B::dword(recent, project, 1);
    b.gone(project);
    b.expect(15, kHkcu + "SOFTWARE\\DemoVendor\\DemoApp\\Recent Projects", project, Views::Both);
    // Near-miss: one level deeper than the invalid-path scan goes.
    const std::string old = home + "\\Documents\\old-project.dmp";
    B::dword(b.hkcu("Software\\DemoVendor\\DemoApp\\Recent Projects\\Archive"), old, 3);
    b.gone(old);
    // Sections 15 and 10: the name is an existing program, so the data is examined too.
    const std::string map = home + "\\Documents\\gone-map.dmp";
    B::sz(b.hkcu("Software\\DemoVendor\\DemoApp\\File Map"), suite + "\\suite.exe", map);
    b.gone(map);
    b.ref(suite + "\\suite.exe");
    for (int section : {15, 10})
        b.expect(section, kHkcu + "SOFTWARE\\DemoVendor\\DemoApp\\File Map", suite + "\\suite.exe",
                 Views::Both);

    // Section 16 tests named values of the sound keys (the default value stands for the media
    // folder and is never reported); the deep scan reports both.
    const std::string apps = "AppEvents\\Schemes\\Apps\\DemoApp";
    B::sz(b.hkcu(apps), "", "Demo Suite");
    RegKey& alert = b.hkcu(apps + "\\DemoAlert\\.Current");
    B::expandSz(alert, "", "%SystemRoot%\\media\\Windows Ding.wav");
    B::sz(alert, "Alternate", "C:\\windows\\media\\demo-alert-gone.wav");
    // Near-miss: resource references are skipped.
    B::expandSz(alert, "Resource", "@%SystemRoot%\\system32\\mmres.dll,-700");
    B::sz(b.hkcu(apps + "\\DemoAlert\\.Default"), "", "C:\\windows\\media\\chimes.wav");
    b.gone("C:\\windows\\media\\demo-alert-gone.wav");
    b.ref("C:\\windows\\media\\Windows Ding.wav");
    b.ref("C:\\windows\\media\\chimes.wav");
    b.expect(16, kHkcu + apps + "\\DemoAlert\\.Current", "Alternate", Views::Both);
    b.expect(10, kHkcu + apps + "\\DemoAlert\\.Current", "Alternate", Views::Both);
    RegKey& lost = b.hkcu(apps + "\\DemoGone\\.Current");
    B::sz(lost, "", "C:\\windows\\media\\demo-gone.wav");
    b.gone("C:\\windows\\media\\demo-gone.wav");
    b.expect(10, kHkcu + apps + "\\DemoGone\\.Current", "", Views::Both);
    RegKey& start = b.hkcu(apps + "\\DemoStart\\.Current");
    B::sz(start, "", "");
    B::sz(start, "Preview", "C:\\windows\\media\\tada.wav");
    b.ref("C:\\windows\\media\\tada.wav");
}

} // namespace lx::platform::demo
