// Planted faults and near-misses in HKEY_LOCAL_MACHINE. Each program set (64-bit native,
// 32-bit under Wow6432Node) gets its own faults, reported in its own view.
//
// Rule of placement: a fault of the 32-bit set never has a form the deep scan (section 10)
// reports, because whether a 32-bit walk of HKLM\SOFTWARE also enters Wow6432Node is up to
// the registry; its forms are therefore resource-style ",N" suffixes, ";" lists, names, files
// next to existing folders, or paths relative to the Windows folder. Faults the deep scan
// finds as well are planted in 64-bit content only, where its 64-bit walk reaches them under
// their native path.

#include "platform/demo/DemoBuilder.h"

namespace lx::platform::demo {

namespace {

using B = DemoBuilder;

const std::string kHklm = "HKEY_LOCAL_MACHINE\\SOFTWARE\\";
const std::string kCv = "Microsoft\\Windows\\CurrentVersion";
const std::string kNtCv = "Microsoft\\Windows NT\\CurrentVersion";

void writeSetFaults(DemoBuilder& b, Bits bits) {
    const bool native = bits == Bits::Native;
    const std::string tag = native ? "64" : "32";
    const Views views = native ? Views::Native : Views::Wow;
    const std::string pf = b.programFiles(bits);
    const std::string gone = pf + "\\Demo Gone";
    b.gone(gone);

    // Section 2: a class's DefaultIcon names a missing library with an icon index. The comma
    // cut leaves the library path, which is missing; the deep scan tests the whole text, and a
    // text with a comma is never missing there. The bare name of InprocServer32 holds no drive
    // path and so is no fault anywhere.
    const std::string clsid = "{DE30F000-0000-4000-8000-0000000000" + tag + "}";
    RegKey& cls = b.classes(bits, "CLSID\\" + clsid);
    B::sz(cls, "", "Demo Gone Viewer " + tag);
    B::sz(B::sub(cls, "DefaultIcon"), "", gone + "\\gone" + tag + ".dll,0");
    B::sz(B::sub(cls, "InprocServer32"), "", "gone" + tag + ".dll");
    b.gone(gone + "\\gone" + tag + ".dll");
    b.expect(2, "HKEY_CLASSES_ROOT\\CLSID\\" + clsid + "\\DefaultIcon", "", views);

    // Section 3, pass 1: App Paths "Path" lists a missing folder followed by ";". The path
    // test drops the trailing ";", and P4 keeps the folder; the deep scan skips texts with ";".
    RegKey& app = b.software(bits, kCv + "\\App Paths\\DemoGone" + tag + ".exe");
    B::sz(app, "Path", gone + "\\;");
    b.expect(3, kHklm + kCv + "\\App Paths\\DemoGone" + tag + ".exe", "Path", views);
    if (native) {
        // The default value is never examined by section 3, but the deep scan reports it.
        B::sz(app, "", gone + "\\DemoGone64.exe");
        b.expect(10, kHklm + kCv + "\\App Paths\\DemoGone64.exe", "", views);
    }

    // Section 5: a font file name missing from the fonts folder (no drive path, so no other
    // section looks at it).
    const std::string font = "Demo Gone Mono " + tag + " (TrueType)";
    B::sz(b.software(bits, kCv + "\\Fonts"), font, "demogonemono" + tag + ".ttf");
    b.gone("C:\\windows\\Fonts\\demogonemono" + tag + ".ttf");
    b.expect(5, kHklm + kCv + "\\Fonts", font, views);

    // Section 6: the help folder exists, the help file named by the value does not. The data
    // alone names an existing folder, so the deep scan stays quiet.
    if (native) {
        B::sz(b.software(bits, "Microsoft\\Windows\\Help"), "demogone64.hlp", "C:\\windows\\help");
        b.gone("C:\\windows\\help\\demogone64.hlp");
        b.expect(6, kHklm + "Microsoft\\Windows\\Help", "demogone64.hlp", views);
    } else {
        B::expandSz(b.software(bits, "Microsoft\\Windows\\HTML Help"), "demogone32.chm",
                    "%SystemRoot%\\help");
        b.gone("C:\\windows\\help\\demogone32.chm");
        b.expect(6, kHklm + "Microsoft\\Windows\\HTML Help", "demogone32.chm", views);
    }

    // Section 7: the value name is the missing library; its data, a use count, is a number
    // that no other section reads as text.
    RegKey& shared = b.software(bits, kCv + "\\SharedDLLs");
    const std::string core = gone + "\\gonecore" + tag + ".dll";
    B::dword(shared, core, 1);
    b.expect(7, kHklm + kCv + "\\SharedDLLs", core, views);
    // Near-miss: ".NET" texts are skipped although the file is missing.
    const std::string net =
        "C:\\windows\\Microsoft.NET\\Framework\\v2.0.50727\\demonet" + tag + ".dll";
    B::dword(shared, net, 1);
    b.gone(net);

    // Section 9: the uninstall section tests the whole text from the drive letter on.
    if (native) {
        // A leftover entry: uninstaller and folder are gone. The deep scan agrees.
        RegKey& entry = b.software(bits, kCv + "\\Uninstall\\DemoGone64");
        B::sz(entry, "DisplayName", "Demo Gone (64-bit)");
        B::sz(entry, "Publisher", "DemoSoft");
        B::sz(entry, "UninstallString", "\"" + gone + "\\uninstall.exe\" /remove");
        B::sz(entry, "InstallLocation", gone + "\\");
        // Near-miss: an icon reference with a comma is never missing.
        B::sz(entry, "DisplayIcon", gone + "\\gone.exe,0");
        const std::string key = kHklm + kCv + "\\Uninstall\\DemoGone64";
        for (int section : {9, 10}) {
            b.expect(section, key, "UninstallString", views);
            b.expect(section, key, "InstallLocation", views);
        }
    } else {
        // An InstallShield-style command: the engine exists and the text goes on with its
        // argument. A command whose program exists is no fault in any section (a trap).
        RegKey& entry = b.software(bits, kCv + "\\Uninstall\\DemoLegacy32");
        B::sz(entry, "DisplayName", "Demo Legacy Tools");
        B::sz(entry, "Publisher", "DemoSoft");
        B::sz(entry, "UninstallString",
              "C:\\windows\\IsUninst.exe -f\"" + pf + "\\Demo Legacy\\Uninst.isu\"");
        b.ref("C:\\windows\\IsUninst.exe");
        b.gone(pf + "\\Demo Legacy");
        b.trap(9, kHklm + kCv + "\\Uninstall\\DemoLegacy32", "UninstallString", views);
    }
    // Near-miss: ".NET" texts are skipped; the deep scan's P2 stops at the existing
    // "Microsoft.NET" folder.
    RegKey& runtime = b.software(bits, kCv + "\\Uninstall\\DemoNetRuntime" + tag);
    B::sz(runtime, "DisplayName", "Demo .NET Runtime");
    B::sz(runtime, "InstallLocation", "C:\\windows\\Microsoft.NET\\Framework\\v9.9." + tag);
    b.ref("C:\\windows\\Microsoft.NET");
    b.gone("C:\\windows\\Microsoft.NET\\Framework\\v9.9." + tag);

    // Section 11: only "ImagePath" is examined; a path naming the system folder without a
    // drive is taken relative to the Windows folder. No other section sees a drive path here.
    const std::string drivers = kNtCv + "\\Drivers32\\";
    B::sz(b.software(bits, drivers + "DemoCapture" + tag), "ImagePath",
          "System32\\drivers\\democap" + tag + ".sys");
    b.gone("C:\\windows\\System32\\drivers\\democap" + tag + ".sys");
    b.expect(11, kHklm + drivers + "DemoCapture" + tag, "ImagePath", views);
    // Near-misses: kernel-style paths, switches and dashes are never tested, nor are values
    // other than the exact name "ImagePath".
    B::sz(b.software(bits, drivers + "DemoKernel" + tag), "ImagePath",
          "\\SystemRoot\\System32\\drivers\\demokrnl" + tag + ".sys");
    B::sz(b.software(bits, drivers + "DemoNative" + tag), "ImagePath",
          "\\??\\C:\\windows\\system32\\drivers\\demonat" + tag + ".sys");
    B::sz(b.software(bits, drivers + "DemoDash" + tag), "ImagePath",
          "System32\\drivers\\demo-dash" + tag + ".sys");
    B::sz(b.software(bits, drivers + "DemoCase" + tag), "imagepath",
          "System32\\drivers\\democase" + tag + ".sys");
    B::expandSz(b.software(bits, drivers + "DemoExpand" + tag), "ImagePath",
                "%SystemRoot%\\system32\\drivers\\democodec.sys");
    for (const char* f : {"demokrnl", "demonat", "demo-dash", "democase"})
        b.gone("C:\\windows\\system32\\drivers\\" + std::string(f) + tag + ".sys");
    b.ref("C:\\windows\\system32\\drivers\\democodec.sys");

    // Section 19: a shell folder of all users that was deleted. The deep scan skips every key
    // whose path contains "shell folders".
    const std::string folder = native ? "OEM Links" : "Common Demo Links";
    const std::string folderPath =
        native ? "C:\\ProgramData\\OEM Links" : "C:\\ProgramData\\Demo Links";
    B::sz(b.software(bits, kCv + "\\Explorer\\Shell Folders"), folder, folderPath);
    b.gone(folderPath);
    b.expect(19, kHklm + kCv + "\\Explorer\\Shell Folders", folder, views);
    // Near-miss: a resource reference.
    B::expandSz(b.software(bits, kCv + "\\Explorer"), "DemoResource" + tag,
                "@%SystemRoot%\\system32\\shell32.dll,-21787");
}

void writeNativeOnlyFaults(DemoBuilder& b) {
    const std::string gone = b.programFiles(Bits::Native) + "\\Demo Gone";

    // Sections 8 and 10: a start-up program that is gone; P3 and the deep scan's chain agree.
    B::sz(b.software(Bits::Native, kCv + "\\Run"), "DemoGone64Service",
          gone + "\\svc64.exe -autorun");
    b.expect(8, kHklm + kCv + "\\Run", "DemoGone64Service", Views::Native);
    b.expect(10, kHklm + kCv + "\\Run", "DemoGone64Service", Views::Native);

    // Section 10: a program setting naming a deleted folder.
    RegKey& tool = b.software(Bits::Native, "DemoVendor64\\Demo Tool");
    B::sz(tool, "Version", "1.0");
    B::sz(tool, "DataDir", gone + "\\data");
    b.expect(10, kHklm + "DemoVendor64\\Demo Tool", "DataDir", Views::Native);

    // Section 15: within three levels of SOFTWARE a value name that is a missing path; its
    // data is a number, so the deep scan has nothing to read.
    RegKey& plugins = b.software(Bits::Native, "DemoVendor64\\Plugins");
    const std::string plugin = gone + "\\plugin64.dll";
    B::dword(plugins, plugin, 1);
    B::dword(plugins, b.programFiles(Bits::Native) + "\\Demo Suite\\suite.dll", 1);
    b.expect(15, kHklm + "DemoVendor64\\Plugins", plugin, Views::Native);

    // Near-miss: "Microsoft\Tracing" is a protected key that no walk enters.
    B::expandSz(b.software(Bits::Native, "Microsoft\\Tracing\\DemoGone"), "FileDirectory",
                "%SystemDrive%\\DemoGone\\Tracing");
    b.gone("C:\\DemoGone\\Tracing");
}

void writeSharedFaults(DemoBuilder& b) {
    // Section 2: a named value of a type library's HELPDIR key is reported without a test. Its
    // data names an existing file, so nothing else reports it. Type libraries are shared.
    const std::string lib = "TypeLib\\{DE30D000-0000-4000-8000-000000000002}\\1.0";
    RegKey& typeLib = b.classes(Bits::Wow, lib);
    B::sz(typeLib, "", "Demo Gone Type Library");
    B::sz(B::sub(typeLib, "FLAGS"), "", "0");
    B::sz(B::sub(typeLib, "0\\win32"), "", "C:\\windows\\system32\\demo04.dll");
    RegKey& helpDir = B::sub(typeLib, "HELPDIR");
    B::sz(helpDir, "", "C:\\windows\\help");
    B::sz(helpDir, "HelpFile", "C:\\windows\\help\\demohelp.chm");
    b.ref("C:\\windows\\system32\\demo04.dll");
    b.ref("C:\\windows\\help\\demohelp.chm");
    b.expect(2, "HKEY_CLASSES_ROOT\\" + lib + "\\HELPDIR", "HelpFile", Views::Both);

    // Section 5: the shared font list names a file missing from the fonts folder.
    RegKey& fonts = b.software(Bits::Wow, kNtCv + "\\Fonts");
    B::sz(fonts, "Demo Gone Sans (TrueType)", "demogonesans.ttf");
    b.gone("C:\\windows\\Fonts\\demogonesans.ttf");
    b.expect(5, kHklm + kNtCv + "\\Fonts", "Demo Gone Sans (TrueType)", Views::Both);
    // Near-miss: the fonts section skips the exact name "MRUList".
    B::sz(fonts, "MRUList", "demogonelist.ttf");
    b.gone("C:\\windows\\Fonts\\demogonelist.ttf");

    // Section 19: in the ratings pass a value named "Key" is reported without a test.
    B::binary(b.software(Bits::Wow, kCv + "\\Policies\\Ratings"), "Key",
              std::string("\x5a\x3c\x11\x8e\x02\x47\xd1\x90", 8));
    b.expect(19, kHklm + kCv + "\\policies\\ratings", "Key", Views::Both);
}

} // namespace

void writeMachineFaults(DemoBuilder& b) {
    // On a win32 machine both sets land in the one view, under distinct names.
    writeSetFaults(b, Bits::Native);
    writeSetFaults(b, Bits::Wow);
    writeNativeOnlyFaults(b);
    writeSharedFaults(b);
}

} // namespace lx::platform::demo
