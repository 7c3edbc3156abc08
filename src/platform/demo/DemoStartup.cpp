// What the startup manager finds on the demo machine: entries in the Run-type keys of the
// machine (both views) and of the user, disabled ones in the "Disabled" sub-keys, shortcuts in
// the common and per-user Startup folders, and disabled shortcuts in the backup folder's
// "AllUsers" and "CurUser". Every registry entry names a program that exists, so the scan finds
// nothing new here; shortcuts may name missing programs (no scan section reads shortcuts).
// Two programs are real PE images with version information and icons.

#include "platform/demo/DemoBuilder.h"
#include "platform/demo/PeFileWriter.h"
#include "platform/files/ShellLinkBytes.h"
#include "platform/hive/RegTree.h"

namespace lx::platform::demo {

namespace {

using B = DemoBuilder;

const std::string kCv = "Microsoft\\Windows\\CurrentVersion";
const std::string kUserCv = "Software\\Microsoft\\Windows\\CurrentVersion";

std::string agentImage(bool native) {
    PeFileOptions options;
    options.machine = native ? PeFileOptions::Machine::Amd64 : PeFileOptions::Machine::I386;
    options.dll = false;
    options.fileVersion[0] = 3;
    options.fileVersion[1] = 1;
    options.fileVersion[2] = native ? 64 : 32;
    options.productVersion[0] = 3;
    options.productVersion[1] = 1;
    options.iconColor = native ? 0x2F8F4E : 0xB5702F;
    options.tables[0].strings = {
        {"CompanyName", "Demo Vendor"},
        {"FileDescription", native ? "Demo Start Agent (64-bit)" : "Demo Start Agent"},
        {"FileVersion", native ? "3.1.64.0" : "3.1.32.0"},
        {"InternalName", "startagent"},
        {"LegalCopyright", "Copyright (C) 2024 Demo Vendor"},
        {"OriginalFilename", native ? "startagent.exe" : "startagent32.exe"},
        {"ProductName", "Demo Start Agent"},
        {"ProductVersion", "3.1"},
        {"Comments", "Starts the demo suite at log-on"},
    };
    return peFileBytes(options);
}

std::string shortcut(const std::string& target, const std::string& arguments = {}) {
    ShellLinkData link;
    link.TargetPath = target;
    link.Arguments = arguments;
    link.WorkingDirectory = target.substr(0, target.rfind('\\'));
    link.FileTime = fileTimeFromUnix(1709294400);
    link.FileSize = 24;
    return ShellLinkFileBytes(link);
}

} // namespace

void writeStartup(DemoBuilder& b) {
    const std::string native = b.programFiles(Bits::Native) + "\\Demo Startup";
    const std::string wow = b.programFiles(Bits::Wow) + "\\Demo Startup";
    const std::string agent64 = native + "\\startagent.exe";
    const std::string agent32 = wow + "\\startagent32.exe";
    b.file(agent64, agentImage(b.win64()));
    b.file(agent32, agentImage(false));
    b.ref(agent64);
    b.ref(agent32);
    const std::string suite = b.programFiles(Bits::Native) + "\\Demo Suite";
    const std::string suite32 = b.programFiles(Bits::Wow) + "\\Demo Suite";
    b.ref(suite + "\\sync.exe");
    b.ref(suite32 + "\\viewer.exe");

    // The machine's keys, each view.
    B::sz(b.software(Bits::Native, kCv + "\\RunOnce"), "DemoStartAgent",
          "\"" + agent64 + "\" /first-run");
    B::sz(b.software(Bits::Wow, kCv + "\\RunOnce"), "DemoStartAgent32", agent32);
    B::sz(b.software(Bits::Wow, kCv + "\\Policies\\Explorer\\Run"), "DemoPolicyViewer",
          suite32 + "\\viewer.exe");
    B::sz(b.software(Bits::Native, kCv + "\\RunServices"), "DemoSyncService", suite + "\\sync.exe");
    // Disabled from the machine's Run key, one per view.
    B::sz(b.software(Bits::Native, kCv + "\\Run\\Disabled"), "DemoStartAgentOld", agent64);
    B::sz(b.software(Bits::Wow, kCv + "\\Run\\Disabled"), "DemoStartAgent32Old", agent32);
    // The user's keys (one key in both views).
    B::sz(b.hkcu(kUserCv + "\\RunOnce"), "DemoWelcome", "\"" + agent32 + "\" -welcome");
    B::sz(b.hkcu(kUserCv + "\\Run\\Disabled"), "DemoUserAgent", agent64);

    // Shortcuts. A capital ".LNK" is not a shortcut to the startup manager, which compares the
    // extension case-sensitively.
    const std::string common = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
    const std::string roaming =
        b.profile() + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup";
    const std::string tray = b.programFiles(Bits::Native) + "\\Demo Suite\\tray.exe";
    const std::string suiteExe = b.programFiles(Bits::Native) + "\\Demo Suite\\suite.exe";
    b.ref(tray);
    b.ref(suiteExe);
    b.file(common + "\\Demo Suite Tray.lnk", shortcut(tray, "/background"));
    b.file(common + "\\Demo Start Agent.lnk", shortcut(agent64));
    b.file(roaming + "\\Demo Notes.lnk", shortcut(suiteExe));
    b.file(roaming + "\\Demo Capital.LNK", shortcut(suiteExe));
    b.file(roaming + "\\Retired Helper.lnk",
           shortcut("C:\\Program Files\\Demo Retired\\helper.exe", "/tray"));
    b.file(roaming + "\\Программа 日本.lnk", shortcut(agent32));

    // Disabled shortcuts, in the backup folder of the program. "Demo Suite Tray" is there as
    // well: enabling one of them leaves both where they are.
    const std::string backup = b.programFilesX86() + "\\Nordavin\\Lumivex\\Backup";
    b.dir(backup + "\\Bho");
    b.file(backup + "\\AllUsers\\Demo Suite Tray.lnk", shortcut(tray));
    b.file(backup + "\\AllUsers\\Old Updater.lnk",
           shortcut("C:\\Program Files\\Demo Retired\\updater.exe"));
    b.file(backup + "\\CurUser\\Demo Agent Later.lnk", shortcut(agent32, "-later"));
}

} // namespace lx::platform::demo
