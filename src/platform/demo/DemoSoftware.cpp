// HKLM\Software: the standard Windows keys and a few installed programs. A win64 machine has a
// 64-bit program set in the native view and a 32-bit set under Wow6432Node; keys both views
// share are written once. Every path here names an existing file or folder, so no section of
// the scan reports anything from this content.

#include "platform/demo/DemoBuilder.h"

namespace lx::platform::demo {

namespace {

using B = DemoBuilder;

const char* const kCurrentVersion = "Microsoft\\Windows\\CurrentVersion";
const char* const kNtCurrentVersion = "Microsoft\\Windows NT\\CurrentVersion";

// A string value naming an existing path.
void pathSz(DemoBuilder& b, RegKey& key, std::string_view name, const std::string& path) {
    B::sz(key, name, path);
    b.ref(path);
}

void writeShared(DemoBuilder& b) {
    const std::string cv = kCurrentVersion;
    RegKey& explorerPolicy = b.software(Bits::Wow, cv + "\\Policies\\Explorer");
    B::dword(explorerPolicy, "NoDriveTypeAutoRun", 0x91);
    B::dword(explorerPolicy, "NoCDBurning", 0);
    RegKey& system = b.software(Bits::Wow, cv + "\\Policies\\System");
    B::dword(system, "EnableLUA", 1);
    B::dword(system, "ConsentPromptBehaviorAdmin", 5);
    B::dword(b.software(Bits::Wow, cv + "\\Policies\\NonEnum"),
             "{645FF040-5081-101B-9F08-00AA002F954E}", 0);
    RegKey& ratings = b.software(Bits::Wow, cv + "\\Policies\\Ratings");
    pathSz(b, ratings, "FileName0", "C:\\windows\\system32\\RSACi.rat");
    B::sz(b.software(Bits::Wow, "Policies\\Microsoft\\Windows\\WindowsUpdate"), "WUServer",
          "https://wsus.example.com");

    const std::string nt = kNtCurrentVersion;
    RegKey& fonts = b.software(Bits::Wow, nt + "\\Fonts");
    const std::pair<const char*, const char*> standardFonts[] = {
        {"Arial (TrueType)", "arial.ttf"},
        {"Arial Bold (TrueType)", "arialbd.ttf"},
        {"Courier New (TrueType)", "cour.ttf"},
        {"Times New Roman (TrueType)", "times.ttf"},
        {"Tahoma (TrueType)", "tahoma.ttf"},
        {"Segoe UI (TrueType)", "segoeui.ttf"},
        {"Marlett (TrueType)", "marlett.ttf"},
        {"Symbol (TrueType)", "symbol.ttf"},
        {"Wingdings (TrueType)", "wingding.ttf"},
        {"Lucida Console (TrueType)", "lucon.ttf"},
        {"MS Sans Serif 8,10,12,14,18,24", "sserife.fon"},
        {"Demo Sans (TrueType)", "demosans.ttf"},
    };
    for (const auto& [name, file] : standardFonts) {
        B::sz(fonts, name, file);
        b.ref(std::string("C:\\windows\\Fonts\\") + file);
    }
    // A full path is taken as it stands, not below the fonts folder.
    pathSz(b, fonts, "Demo Serif (TrueType)", "C:\\windows\\Fonts\\demoserif.ttf");
    RegKey& subst = b.software(Bits::Wow, nt + "\\FontSubstitutes");
    B::sz(subst, "MS Shell Dlg", "Tahoma");
    B::sz(subst, "MS Shell Dlg 2", "Tahoma");
    B::sz(subst, "Helv", "MS Sans Serif");

    RegKey& profiles = b.software(Bits::Wow, nt + "\\ProfileList");
    B::expandSz(profiles, "ProfilesDirectory", "%SystemDrive%\\users");
    B::expandSz(profiles, "Default", "%SystemDrive%\\users\\Default");
    B::expandSz(profiles, "Public", "%SystemDrive%\\users\\Public");
    B::expandSz(profiles, "ProgramData", "%SystemDrive%\\ProgramData");
    b.ref("C:\\users\\Default");
    b.ref("C:\\users\\Public");
    b.ref("C:\\ProgramData");
    RegKey& me = B::sub(profiles, kUserSid);
    pathSz(b, me, "ProfileImagePath", b.profile());
    B::dword(me, "Flags", 0);
    B::dword(me, "State", 0);
    RegKey& systemProfile = B::sub(profiles, "S-1-5-18");
    B::expandSz(systemProfile, "ProfileImagePath", "%SystemRoot%\\system32\\config\\systemprofile");
    b.dir("C:\\windows\\system32\\config\\systemprofile");
    b.ref("C:\\windows\\system32\\config\\systemprofile");
    b.software(Bits::Wow, nt + "\\Image File Execution Options");

    const std::string viewer = b.programFiles(Bits::Native) + "\\Demo Suite\\viewer.exe";
    RegKey& browser = b.software(Bits::Wow, "Clients\\StartMenuInternet\\DemoViewer.exe");
    B::sz(browser, "", "Demo Viewer");
    B::sz(B::sub(browser, "DefaultIcon"), "", viewer + ",-7");
    B::sz(B::sub(browser, "shell\\open\\command"), "", "\"" + viewer + "\"");
    b.ref(viewer);
    B::sz(b.software(Bits::Wow, "RegisteredApplications"), "Demo Suite",
          "Software\\DemoSoft\\Demo Suite\\Capabilities");
}

void writeUninstall(DemoBuilder& b, Bits bits) {
    const std::string pf = b.programFiles(bits);
    const std::string suite = pf + "\\Demo Suite";
    RegKey& uninstall = b.software(bits, std::string(kCurrentVersion) + "\\Uninstall");

    RegKey& s = B::sub(uninstall, "DemoSuite");
    B::sz(s, "DisplayName", bits == Bits::Native ? "Demo Suite (64-bit)" : "Demo Suite");
    B::sz(s, "DisplayVersion", "4.2.1");
    B::sz(s, "Publisher", "DemoSoft");
    B::sz(s, "InstallDate", "20240115");
    pathSz(b, s, "InstallLocation", suite);
    B::sz(s, "UninstallString", "\"" + suite + "\\uninstall.exe\" /S");
    B::sz(s, "ModifyPath", "\"" + suite + "\\uninstall.exe\" /modify");
    B::sz(s, "DisplayIcon", suite + "\\suite.exe,0");
    B::dword(s, "EstimatedSize", 20480);
    B::sz(s, "URLInfoAbout", "https://www.example.com/demosuite");
    B::sz(s, "HelpLink", "https://www.example.com/support");
    pathSz(b, s, "Readme", suite + "\\readme.txt");
    B::sz(s, "Comments", "Office tools for the demo machine");
    B::sz(s, "Contact", "support@example.com");
    B::dword(s, "NoRepair", 1);
    b.ref(suite + "\\uninstall.exe");
    b.ref(suite + "\\suite.exe");

    // An update: listed only while updates are shown.
    RegKey& update = B::sub(uninstall, "DemoSuite_KB000001");
    B::sz(update, "DisplayName", "Update for Demo Suite (KB000001)");
    B::sz(update, "ParentKeyName", "DemoSuite");
    B::dword(update, "TSAware", 1);
    B::sz(update, "UninstallString", suite + "\\uninstall.exe /update KB000001");

    // A component: never listed.
    RegKey& component = B::sub(uninstall, "DemoDriverPack");
    B::sz(component, "DisplayName", "Demo Driver Pack");
    B::dword(component, "SystemComponent", 1);
    B::sz(component, "UninstallString",
          "C:\\windows\\system32\\demorun.exe demo01.dll,UninstallDriverPack");
    b.ref("C:\\windows\\system32\\demorun.exe");

    // Listed under its publisher: no display name, an existing uninstaller.
    RegKey& publisherOnly = B::sub(uninstall, "DemoPublisherOnly");
    B::sz(publisherOnly, "Publisher", "DemoSoft Labs");
    B::sz(publisherOnly, "UninstallString", suite + "\\uninstall.exe");

    if (bits == Bits::Wow) {
        // An installer package; "InstallDate" of 7 characters is no date.
        RegKey& msi = B::sub(uninstall, "{DE30A1B2-0000-4000-8000-000000000001}");
        B::sz(msi, "DisplayName", "Demo Runtime Components");
        B::sz(msi, "DisplayVersion", "1.0.3");
        B::sz(msi, "Publisher", "DemoSoft");
        B::sz(msi, "InstallDate", "2024011");
        B::sz(msi, "UninstallString", "MsiExec.exe /X{DE30A1B2-0000-4000-8000-000000000001}");
        B::sz(msi, "ModifyPath", "MsiExec.exe /I{DE30A1B2-0000-4000-8000-000000000001}");
        B::dword(msi, "WindowsInstaller", 1);
        B::dword(msi, "EstimatedSize", 500);
        pathSz(b, msi, "InstallSource", "C:\\windows\\Installer");

        const std::string app = b.programFilesX86() + "\\Nordavin\\Lumivex";
        RegKey& lumivex = B::sub(uninstall, "Lumivex_is1");
        B::sz(lumivex, "DisplayName", "Nordavin Lumivex");
        B::sz(lumivex, "Publisher", "Nordavin");
        pathSz(b, lumivex, "InstallLocation", app);
        B::sz(lumivex, "UninstallString", "\"" + app + "\\unins000.exe\"");
        b.ref(app + "\\unins000.exe");
    }
}

void writeProgramSet(DemoBuilder& b, Bits bits) {
    const std::string pf = b.programFiles(bits);
    const std::string suite = pf + "\\Demo Suite";
    const std::string cv = kCurrentVersion;
    const bool native64 = bits == Bits::Native && b.win64();
    // Where "%ProgramFiles%" in this set's entries leads: the set's own folder (a 64-bit entry
    // is read by 64-bit programs, for which the variable names the native folder).
    const std::string& viaVariable = pf;

    RegKey& version = b.software(bits, cv);
    pathSz(b, version, "ProgramFilesDir", pf);
    pathSz(b, version, "CommonFilesDir", pf + "\\Common Files");
    if (b.win64()) {
        pathSz(b, version, "ProgramW6432Dir", "C:\\Program Files");
        pathSz(b, version, "CommonW6432Dir", "C:\\Program Files\\Common Files");
    }
    if (native64) {
        pathSz(b, version, "ProgramFilesDir (x86)", "C:\\Program Files (x86)");
        pathSz(b, version, "CommonFilesDir (x86)", "C:\\Program Files (x86)\\Common Files");
    }
    B::expandSz(version, "ProgramFilesPath", "%ProgramFiles%");
    B::expandSz(version, "MediaPathUnexpanded", "%SystemRoot%\\Media");
    B::expandSz(version, "DevicePath", "%SystemRoot%\\inf");
    B::sz(version, "SM_GamesName", "Games");
    b.ref(b.programFilesX86());
    b.ref("C:\\windows\\media");
    b.ref("C:\\windows\\inf");

    RegKey& appPaths = b.software(bits, cv + "\\App Paths");
    RegKey& sync = B::sub(appPaths, "DemoSync.exe");
    pathSz(b, sync, "", suite + "\\sync.exe");
    // The path test drops the trailing ";".
    B::sz(sync, "Path", suite + ";");
    RegKey& tray = B::sub(appPaths, "DemoTray.exe");
    B::expandSz(tray, "", "\"%ProgramFiles%\\Demo Suite\\TRAY.EXE\"");
    b.ref(viaVariable + "\\Demo Suite\\tray.exe");
    RegKey& suiteApp = B::sub(appPaths, "DemoSuite.exe");
    pathSz(b, suiteApp, "", suite + "\\suite.exe");
    // Short names are made long before the test: PROGRA~1 is "Program Files".
    B::sz(suiteApp, "Path", "C:\\PROGRA~1\\DEMOSU~1");
    b.ref("C:\\Program Files\\Demo Suite");
    RegKey& viewerApp = B::sub(appPaths, "DemoViewer.exe");
    B::sz(viewerApp, "", "\"" + suite + "\\viewer.exe\"");
    B::expandSz(viewerApp, "Path", "%ProgramFiles%\\Demo Suite;");
    B::dword(viewerApp, "SaveURL", 1);
    b.ref(suite + "\\viewer.exe");
    b.ref(viaVariable + "\\Demo Suite");

    RegKey& run = b.software(bits, cv + "\\Run");
    B::sz(run, "DemoSuiteTray", "\"" + suite + "\\tray.exe\" /background");
    B::expandSz(run, "DemoUpdater", "%ProgramFiles%\\Demo Suite\\update.exe");
    // The switch cut keeps the characters before the blank that precedes "/".
    B::sz(run, "DemoHelper", suite + "\\helper.cmd /quiet");
    b.ref(suite + "\\tray.exe");
    b.ref(viaVariable + "\\Demo Suite\\update.exe");
    b.ref(suite + "\\helper.cmd");
    b.software(bits, cv + "\\RunOnce");

    writeUninstall(b, bits);

    RegKey& shared = b.software(bits, cv + "\\SharedDLLs");
    B::dword(shared, "C:\\windows\\system32\\demoshared.dll", 2);
    B::dword(shared, pf + "\\Common Files\\Demo Shared\\demo.dll", 1);
    B::dword(shared, "%CommonProgramFiles%\\Demo Shared\\demo.dll", 1);
    B::dword(shared, "C:\\PROGRA~1\\DEMOSU~1\\suite.dll", 1);
    b.ref("C:\\windows\\system32\\demoshared.dll");
    b.ref(pf + "\\Common Files\\Demo Shared\\demo.dll");
    b.ref(viaVariable + "\\Common Files\\Demo Shared\\demo.dll");
    b.ref("C:\\Program Files\\Demo Suite\\suite.dll");

    RegKey& explorer = b.software(bits, cv + "\\Explorer");
    B::dword(explorer, "GlobalAssocChangedCounter", 12);
    B::dword(B::sub(explorer, "Advanced"), "TaskbarSizeMove", 0);
    const std::string start = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu";
    const std::pair<const char*, std::string> commonFolders[] = {
        {"Common AppData", "C:\\ProgramData"},
        {"Common Desktop", "C:\\users\\Public\\Desktop"},
        {"Common Documents", "C:\\users\\Public\\Documents"},
        {"Common Favorites", "C:\\users\\Public\\Favorites"},
        {"Common Start Menu", start},
        {"Common Programs", start + "\\Programs"},
        {"Common Startup", start + "\\Programs\\Startup"},
        {"Common Administrative Tools", start + "\\Programs\\Administrative Tools"},
        {"Common Templates", "C:\\ProgramData\\Microsoft\\Windows\\Templates"},
        {"CommonMusic", "C:\\users\\Public\\Music"},
        {"CommonPictures", "C:\\users\\Public\\Pictures"},
        {"CommonVideo", "C:\\users\\Public\\Videos"},
    };
    RegKey& shellFolders = B::sub(explorer, "Shell Folders");
    for (const auto& [name, path] : commonFolders)
        pathSz(b, shellFolders, name, path);
    RegKey& userShellFolders = B::sub(explorer, "User Shell Folders");
    B::expandSz(userShellFolders, "Common AppData", "%ProgramData%");
    B::expandSz(userShellFolders, "Common Start Menu",
                "%ALLUSERSPROFILE%\\Microsoft\\Windows\\Start Menu");
    B::expandSz(userShellFolders, "Common Programs",
                "%ALLUSERSPROFILE%\\Microsoft\\Windows\\Start Menu\\Programs");
    B::expandSz(userShellFolders, "Common Startup",
                "%ALLUSERSPROFILE%\\Microsoft\\Windows\\Start Menu\\Programs\\Startup");
    B::expandSz(userShellFolders, "Common Documents", "%PUBLIC%\\Documents");
    B::expandSz(userShellFolders, "Common Desktop", "%PUBLIC%\\Desktop");

    // Browser helper objects: one registered with an existing module, one whose class key is
    // missing (the manager lists it as "MODULE NOT REGISTERED"; no scan section looks at it).
    RegKey& bhos = B::sub(explorer, "Browser Helper Objects");
    B::dword(B::sub(bhos, "{DE30B0B0-0000-4000-8000-000000000001}"), "NoExplorer", 1);
    B::dword(B::sub(bhos, "{DE30B0B0-0000-4000-8000-000000000002}"), "NoExplorer", 1);

    RegKey& help = b.software(bits, "Microsoft\\Windows\\Help");
    pathSz(b, help, "demohelp.hlp", "C:\\windows\\help");
    B::sz(help, "demoold.hlp", "C:\\PROGRA~1\\DEMOSU~1\\Help");
    b.ref("C:\\windows\\help\\demohelp.hlp");
    b.ref("C:\\Program Files\\Demo Suite\\Help\\demoold.hlp");
    RegKey& htmlHelp = b.software(bits, "Microsoft\\Windows\\HTML Help");
    B::expandSz(htmlHelp, "demohelp.chm", "%SystemRoot%\\help");
    B::expandSz(htmlHelp, "suite.chm", "%ProgramFiles%\\Demo Suite\\Help");
    b.ref("C:\\windows\\help\\demohelp.chm");
    b.ref(b.programFilesX86() + "\\Demo Suite\\Help\\suite.chm");

    B::sz(b.software(bits, cv + "\\Fonts"), "Demo Mono (TrueType)", "demomono.ttf");
    b.ref("C:\\windows\\Fonts\\demomono.ttf");

    // Values of Installer\Folders reach no section: their names are folders, their data empty.
    RegKey& folders = b.software(bits, cv + "\\Installer\\Folders");
    B::sz(folders, suite + "\\", "");
    B::sz(folders, pf + "\\Demo Gone\\", "");
    b.gone(pf + "\\Demo Gone");

    const std::string nt = kNtCurrentVersion;
    RegKey& ntVersion = b.software(bits, nt);
    B::sz(ntVersion, "ProductName", "Windows 7 Professional");
    B::sz(ntVersion, "CurrentVersion", "6.1");
    B::sz(ntVersion, "CurrentBuild", "7601");
    B::sz(ntVersion, "CurrentBuildNumber", "7601");
    B::sz(ntVersion, "CSDVersion", "Service Pack 1");
    B::sz(ntVersion, "EditionID", "Professional");
    B::sz(ntVersion, "InstallationType", "Client");
    B::sz(ntVersion, "RegisteredOwner", kDemoUser);
    B::sz(ntVersion, "RegisteredOrganization", "");
    B::sz(ntVersion, "ProductId", "00371-OEM-8992671-00524");
    pathSz(b, ntVersion, "SystemRoot", "C:\\windows");
    pathSz(b, ntVersion, "PathName", "C:\\windows");
    B::dword(ntVersion, "InstallDate", 1705312800);

    RegKey& drivers = b.software(bits, nt + "\\Drivers32");
    const std::pair<const char*, const char*> drivers32[] = {
        {"msacm.imaadpcm", "imaadp32.acm"},
        {"vidc.cvid", "iccvid.dll"},
        {"wave", "wdmaud.drv"},
        {"midi", "wdmaud.drv"},
        {"aux", "wdmaud.drv"},
        {"mixer", "wdmaud.drv"},
        {"midimapper", "midimap.dll"},
    };
    for (const auto& [name, file] : drivers32)
        B::sz(drivers, name, file);
    // Relative to the Windows folder because it names the system folder.
    B::sz(B::sub(drivers, "DemoCodec"), "ImagePath", "System32\\drivers\\democodec.sys");
    b.ref("C:\\windows\\System32\\drivers\\democodec.sys");

    RegKey& winlogon = b.software(bits, nt + "\\Winlogon");
    B::sz(winlogon, "Shell", "explorer.exe");
    // The trailing comma makes the path test answer "not missing" in any case.
    B::sz(winlogon, "Userinit", "C:\\windows\\system32\\userinit.exe,");
    B::dword(winlogon, "AutoRestartShell", 1);

    RegKey& ieKey = b.software(bits, "Microsoft\\Internet Explorer");
    B::sz(ieKey, "Version", "9.11.9600.0");
    B::sz(B::sub(ieKey, "Main"), "Start Page", "about:blank");

    RegKey& product = b.software(bits, "DemoSoft\\Demo Suite");
    pathSz(b, product, "InstallDir", suite);
    B::sz(product, "Version", "4.2.1");
    B::dword(product, "Language", 1033);
    RegKey& caps = B::sub(product, "Capabilities");
    B::sz(caps, "ApplicationName", "Demo Suite");
    // A resource reference: the "@" keeps every path test quiet.
    B::sz(caps, "ApplicationDescription", "@" + suite + "\\suite.exe,-101");

    if (bits == Bits::Wow)
        pathSz(b, b.software(bits, "Nordavin\\Lumivex"), "InstallDir",
               b.programFilesX86() + "\\Nordavin\\Lumivex");
}

} // namespace

void writeSoftware(DemoBuilder& b) {
    writeShared(b);
    // A win32 machine has only the 32-bit program set, in its one view.
    if (b.win64())
        writeProgramSet(b, Bits::Native);
    writeProgramSet(b, Bits::Wow);
}

} // namespace lx::platform::demo
