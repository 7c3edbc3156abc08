// The user's hive (HKEY_CURRENT_USER) and the default profile's (HKEY_USERS\.Default): sounds,
// console, control panel, environment, shell folders, history lists, start-up entries and
// application settings. Every path named here exists.

#include "platform/demo/DemoBuilder.h"

#include <array>

namespace lx::platform::demo {

namespace {

using B = DemoBuilder;

const char* const kExplorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer";

void writeSounds(DemoBuilder& b) {
    const std::pair<const char*, const char*> labels[] = {
        {".Default", "Default Beep"},
        {"SystemAsterisk", "Asterisk"},
        {"SystemExclamation", "Exclamation"},
        {"SystemHand", "Critical Stop"},
        {"SystemNotification", "System Notification"},
        {"Open", "Open Program"},
        {"Close", "Close Program"},
        {"MenuCommand", "Menu Command"},
    };
    for (const auto& [event, label] : labels) {
        RegKey& k = b.hkcu(std::string("AppEvents\\EventLabels\\") + event);
        B::sz(k, "", label);
        B::sz(k, "DispFileName", "@mmres.dll,-5824");
    }
    B::sz(b.hkcu("AppEvents\\Schemes"), "", ".Default");
    B::sz(b.hkcu("AppEvents\\Schemes\\Names\\.Default"), "", "Windows Default");

    // The sound of an event is the default value of its ".Current" key.
    const std::pair<const char*, const char*> sounds[] = {
        {".Default", "Windows Ding.wav"},
        {"SystemAsterisk", "Windows Notify.wav"},
        {"SystemExclamation", "Windows Exclamation.wav"},
        {"SystemHand", "Windows Critical Stop.wav"},
        {"SystemNotification", "notify.wav"},
        {"Open", ""},
        {"Close", ""},
        {"MenuCommand", ""},
    };
    const std::string apps = "AppEvents\\Schemes\\Apps\\";
    B::sz(b.hkcu(apps + ".Default"), "", "Windows");
    for (const auto& [event, wav] : sounds) {
        const std::string key = apps + ".Default\\" + event;
        const std::string file = *wav ? std::string("C:\\windows\\media\\") + wav : std::string();
        B::sz(b.hkcu(key + "\\.Current"), "", file);
        B::sz(b.hkcu(key + "\\.Default"), "", file);
        if (!file.empty())
            b.ref(file);
    }
    B::sz(b.hkcu(apps + "Explorer"), "", "Windows Explorer");
    B::expandSz(b.hkcu(apps + "Explorer\\Navigating\\.Current"), "",
                "%SystemRoot%\\media\\Windows Navigation Start.wav");
    b.ref("C:\\windows\\media\\Windows Navigation Start.wav");
}

void writeShellFolders(DemoBuilder& b, RegKey& shell, RegKey& userShell, const std::string& home) {
    const std::string roaming = home + "\\AppData\\Roaming";
    const std::string local = home + "\\AppData\\Local";
    const std::string win = roaming + "\\Microsoft\\Windows";
    const std::pair<const char*, std::string> folders[] = {
        {"AppData", roaming},
        {"Local AppData", local},
        {"Desktop", home + "\\Desktop"},
        {"Personal", home + "\\Documents"},
        {"My Music", home + "\\Music"},
        {"My Pictures", home + "\\Pictures"},
        {"My Video", home + "\\Videos"},
        {"Favorites", home + "\\Favorites"},
        {"Cache", local + "\\Microsoft\\Windows\\Temporary Internet Files"},
        {"History", local + "\\Microsoft\\Windows\\History"},
        {"Cookies", win + "\\Cookies"},
        {"NetHood", win + "\\Network Shortcuts"},
        {"PrintHood", win + "\\Printer Shortcuts"},
        {"Recent", win + "\\Recent"},
        {"SendTo", win + "\\SendTo"},
        {"Templates", win + "\\Templates"},
        {"Start Menu", win + "\\Start Menu"},
        {"Programs", win + "\\Start Menu\\Programs"},
        {"Startup", win + "\\Start Menu\\Programs\\Startup"},
    };
    for (const auto& [name, path] : folders) {
        B::sz(shell, name, path);
        b.ref(path);
        // The unexpanded form, as Windows keeps it.
        std::string rel = path.substr(home.size());
        B::expandSz(userShell, name, "%USERPROFILE%" + rel);
    }
    B::sz(shell, "Fonts", "C:\\windows\\Fonts");
    b.ref("C:\\windows\\Fonts");
}

void writeMru(DemoBuilder& b) {
    const std::string home = b.profile();
    const std::string mru = std::string(kExplorer) + "\\ComDlg32\\OpenSaveMRU";
    RegKey& any = b.hkcu(mru + "\\*");
    B::sz(any, "a", home + "\\Documents\\notes.txt");
    B::sz(any, "b", home + "\\Pictures\\holiday.jpg");
    // Expanded before the test.
    B::expandSz(any, "c",
                "%SystemDrive%\\users\\" + std::string(kDemoUser) + "\\Documents\\report.doc");
    B::sz(any, "MRUList", "cba");
    b.ref(home + "\\Documents\\notes.txt");
    b.ref(home + "\\Pictures\\holiday.jpg");
    b.ref(home + "\\Documents\\report.doc");
    RegKey& txt = b.hkcu(mru + "\\txt");
    B::sz(txt, "a", home + "\\Documents\\notes.txt");
    B::sz(txt, "b", home + "\\Documents\\todo.txt");
    b.ref(home + "\\Documents\\todo.txt");
    RegKey& doc = b.hkcu(mru + "\\doc");
    B::sz(doc, "a", home + "\\Documents\\letter.doc");
    b.ref(home + "\\Documents\\letter.doc");

    RegKey& run = b.hkcu(std::string(kExplorer) + "\\RunMRU");
    B::sz(run, "a", "notepad\\1");
    B::sz(run, "b", "regedit\\1");
    B::sz(run, "MRUList", "ba");
    RegKey& recent = b.hkcu(std::string(kExplorer) + "\\RecentDocs");
    B::binary(recent, "MRUListEx", std::string("\x00\x00\x00\x00\xff\xff\xff\xff", 8));
    B::binary(recent, "0", std::string("n\0o\0t\0e\0s\0.\0t\0x\0t\0\0\0", 20));
}

} // namespace

void writeUserHive(DemoBuilder& b) {
    writeSounds(b);
    const std::string home = b.profile();
    const std::string suite = "C:\\Program Files\\Demo Suite";

    // The registry editor has run once: it remembers where it was.
    B::sz(b.hkcu("Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\Regedit"), "LastKey",
          "Computer\\HKEY_LOCAL_MACHINE\\SOFTWARE");

    RegKey& console = b.hkcu("Console");
    B::sz(console, "FaceName", "Lucida Console");
    B::dword(console, "FontSize", 0x000e0000);
    B::dword(console, "ScreenBufferSize", 0x012c0050);
    B::dword(console, "WindowSize", 0x00190050);

    RegKey& desktop = b.hkcu("Control Panel\\Desktop");
    B::sz(desktop, "Wallpaper", "");
    B::sz(desktop, "TileWallpaper", "0");
    B::sz(desktop, "ScreenSaveActive", "1");
    B::sz(desktop, "SCRNSAVE.EXE", "C:\\windows\\system32\\demosaver.scr");
    b.ref("C:\\windows\\system32\\demosaver.scr");
    RegKey& intl = b.hkcu("Control Panel\\International");
    B::sz(intl, "Locale", "00000409");
    B::sz(intl, "sShortDate", "M/d/yyyy");
    B::sz(intl, "sTimeFormat", "h:mm:ss tt");
    B::sz(intl, "sThousand", ",");
    B::sz(b.hkcu("Control Panel\\Mouse"), "DoubleClickSpeed", "500");

    RegKey& env = b.hkcu("Environment");
    // Written out in full: the user's variables are not needed to read them.
    B::expandSz(env, "TEMP", home + "\\AppData\\Local\\Temp");
    B::expandSz(env, "TMP", home + "\\AppData\\Local\\Temp");
    b.ref(home + "\\AppData\\Local\\Temp");
    // A list: the path test keeps what follows the first ";", which exists.
    B::sz(env, "PATH", suite + ";" + suite + "\\bin");
    b.ref(suite + "\\bin");
    // Short names made long: C:\Program Files\Demo Suite.
    B::sz(env, "DEMO_TOOLS", "C:\\PROGRA~1\\DEMOSU~1");
    b.ref(suite);

    RegKey& identities = b.hkcu("Identities");
    B::dword(identities, "Identity Ordinal", 1);
    B::sz(identities, "Last User ID", "{00000000-0000-0000-0000-000000000000}");
    B::sz(identities, "Last Username", "Main Identity");
    B::sz(b.hkcu("Keyboard Layout\\Preload"), "1", "00000409");

    // Context-menu verbs for folders: quoted program, switch, argument.
    RegKey& here = b.hkcu("Directory\\shell\\DemoSuiteHere");
    B::sz(here, "", "Open with Demo Suite");
    B::sz(B::sub(here, "command"), "", "\"" + suite + "\\suite.exe\" /dir \"%1\"");
    b.ref(suite + "\\suite.exe");

    writeShellFolders(b, b.hkcu(std::string(kExplorer) + "\\Shell Folders"),
                      b.hkcu(std::string(kExplorer) + "\\User Shell Folders"), home);
    B::dword(b.hkcu(std::string(kExplorer) + "\\Advanced"), "HideFileExt", 1);
    writeMru(b);

    const std::string cv = "Software\\Microsoft\\Windows\\CurrentVersion";
    RegKey& run = b.hkcu(cv + "\\Run");
    B::sz(run, "DemoSync", "\"" + suite + "\\sync.exe\" /background");
    B::sz(run, "DemoTray", "C:\\PROGRA~1\\DEMOSU~1\\tray.exe");
    B::expandSz(run, "DemoUpdater", "%ProgramFiles%\\Demo Suite\\update.exe");
    b.ref(suite + "\\sync.exe");
    b.ref(suite + "\\tray.exe");
    b.ref(b.programFilesX86() + "\\Demo Suite\\update.exe");
    // Disabled by the startup manager; still an existing program.
    B::sz(b.hkcu(cv + "\\Run\\Disabled"), "DemoOldTray", suite + "\\oldtray.exe");
    b.ref(suite + "\\oldtray.exe");
    b.hkcu(cv + "\\RunOnce");
    B::dword(b.hkcu(cv + "\\Policies\\Explorer"), "NoDriveTypeAutoRun", 0x91);
    RegKey& inet = b.hkcu(cv + "\\Internet Settings");
    B::dword(inet, "ProxyEnable", 0);
    B::sz(inet, "User Agent", "Mozilla/4.0 (compatible; MSIE 8.0; Win32)");

    RegKey& userApp = b.hkcu(cv + "\\Uninstall\\DemoNotes");
    B::sz(userApp, "DisplayName", "Demo Notes (per user)");
    B::sz(userApp, "Publisher", "DemoSoft");
    B::sz(userApp, "DisplayVersion", "1.2");
    B::sz(userApp, "UninstallString", "\"" + suite + "\\uninstall.exe\" /user");
    b.ref(suite + "\\uninstall.exe");

    RegKey& mui = b.hkcu("Software\\Microsoft\\Windows\\ShellNoRoam\\MUICache");
    B::binary(mui, "LangID", std::string("\x09\x04", 2));
    B::sz(mui, "C:\\windows\\demoedit.exe", "Demo Editor");
    B::sz(mui, "@C:\\windows\\system32\\shell32.dll,-8496", "Control Panel");
    B::sz(mui, "C:\\PROGRA~1\\DEMOSU~1\\suite.exe", "Demo Suite");
    b.ref("C:\\windows\\demoedit.exe");

    RegKey& ieMain = b.hkcu("Software\\Microsoft\\Internet Explorer\\Main");
    B::sz(ieMain, "Start Page", "about:blank");
    B::sz(ieMain, "Search Page", "https://www.example.com/search");
    RegKey& notepad = b.hkcu("Software\\Microsoft\\Notepad");
    B::sz(notepad, "lfFaceName", "Lucida Console");
    B::dword(notepad, "iPointSize", 100);

    // A file type of the user's own.
    RegKey& note = b.hkcu("Software\\Classes\\.dsn");
    B::sz(note, "", "DemoSuite.Note");
    B::sz(b.hkcu("Software\\Classes\\DemoSuite.Note"), "", "Demo Suite Note");
    B::sz(b.hkcu("Software\\Classes\\DemoSuite.Note\\shell\\open\\command"), "",
          "\"" + suite + "\\suite.exe\" \"%1\"");

    RegKey& app = b.hkcu("Software\\DemoVendor\\DemoApp");
    B::sz(app, "Version", "2.3");
    RegKey& settings = B::sub(app, "Settings");
    B::dword(settings, "WindowLeft", 120);
    B::dword(settings, "WindowTop", 80);
    B::sz(settings, "Theme", "Dark");
    B::sz(settings, "HomeDir", home + "\\Documents");
    b.ref(home + "\\Documents");
    B::sz(settings, "Cache", home + "\\AppData\\Local\\DemoVendor\\Cache");
    b.ref(home + "\\AppData\\Local\\DemoVendor\\Cache");
    RegKey& recent = B::sub(app, "Recent Projects");
    B::dword(recent, home + "\\Documents\\demo-project.dmp", 2);
    b.ref(home + "\\Documents\\demo-project.dmp");
    RegKey& fileMap = B::sub(app, "File Map");
    B::sz(fileMap, suite + "\\viewer.exe", home + "\\Documents\\notes.txt");
    b.ref(suite + "\\viewer.exe");
}

void writeDefaultUserHive(DemoBuilder& b) {
    RegKey& desktop = b.hkuDefault("Control Panel\\Desktop");
    B::sz(desktop, "Wallpaper", "");
    B::sz(desktop, "ScreenSaveActive", "1");
    B::sz(b.hkuDefault("Control Panel\\International"), "Locale", "00000409");
    B::expandSz(b.hkuDefault("Environment"), "TEMP", "%USERPROFILE%\\AppData\\Local\\Temp");
    B::sz(b.hkuDefault("Keyboard Layout\\Preload"), "1", "00000409");

    const std::string profile = "C:\\windows\\system32\\config\\systemprofile";
    const std::string explorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer";
    RegKey& shell = b.hkuDefault(explorer + "\\Shell Folders");
    RegKey& userShell = b.hkuDefault(explorer + "\\User Shell Folders");
    B::sz(shell, "AppData", profile + "\\AppData\\Roaming");
    B::expandSz(userShell, "AppData", "%USERPROFILE%\\AppData\\Roaming");
    b.dir(profile + "\\AppData\\Roaming");
    b.ref(profile + "\\AppData\\Roaming");

    RegKey& service = b.hkuDefault("Software\\DemoVendor\\DemoService");
    B::sz(service, "DataDir", "C:\\ProgramData\\DemoVendor");
    B::dword(service, "Interval", 60);
    b.ref("C:\\ProgramData\\DemoVendor");
}

} // namespace lx::platform::demo
