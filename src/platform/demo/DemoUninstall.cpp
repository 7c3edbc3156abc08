// The programs the uninstall manager lists: about thirty entries in the uninstall keys of both
// registry views and of the user, each showing one way installers describe themselves (installer
// packages with cached icons, icons with indexes, sizes to measure, updates, components, folders
// written with short names, values of the wrong type, texts too long). Every path they name
// exists, so the scan reports nothing from them. "Demo Tidy" has an uninstaller Wine can run: a
// batch file that deletes its key and part of its files, leaving the rest behind.

#include "platform/demo/DemoBuilder.h"
#include "platform/demo/PeFileWriter.h"

#include <cstdint>

namespace lx::platform::demo {

namespace {

using B = DemoBuilder;

const std::string kUninstall = "Microsoft\\Windows\\CurrentVersion\\Uninstall";

void put16(std::string& out, std::uint16_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

// A real icon file: one 32 x 32 picture of the colour.
std::string icoFile(std::uint32_t rgb) {
    const std::string image = iconImageBytes(32, rgb);
    std::string ico;
    put16(ico, 0);
    put16(ico, 1); // an icon
    put16(ico, 1); // one image
    ico += static_cast<char>(32);
    ico += static_cast<char>(32);
    ico += '\0';
    ico += '\0';
    put16(ico, 1);
    put16(ico, 32);
    put32(ico, static_cast<std::uint32_t>(image.size()));
    put32(ico, 6 + 16);
    return ico + image;
}

// A file the entry names; on win64 the 32-bit Program Files keeps only named files.
void named(DemoBuilder& b, const std::string& path, std::string content) {
    b.file(path, std::move(content));
    b.ref(path);
}

// A real program file holding an icon of the colour (32-bit below the 32-bit Program Files).
void program(DemoBuilder& b, const std::string& path, std::uint32_t colour = 0x7F8C8D) {
    PeFileOptions options;
    options.dll = false;
    options.iconColor = colour;
    if (b.win64() && path.rfind(b.programFilesX86() + "\\", 0) == 0)
        options.machine = PeFileOptions::Machine::I386;
    named(b, path, peFileBytes(options));
}

RegKey& entry(DemoBuilder& b, Bits bits, const std::string& key, const std::string& name) {
    RegKey& k = b.software(bits, kUninstall + "\\" + key);
    if (!name.empty())
        B::sz(k, "DisplayName", name);
    return k;
}

void writePackages(DemoBuilder& b) {
    // Installer packages: the product icon Windows Installer caches, or an icon in its folder.
    const std::string installer = "C:\\windows\\Installer\\";
    const std::string office = "{DE30B0FF-1CE0-4000-8000-0000000000A1}";
    RegKey& o = entry(b, Bits::Native, office, "Brightline Office Suite");
    B::sz(o, "Publisher", "Brightline Software");
    B::sz(o, "DisplayVersion", "16.0.4266");
    B::sz(o, "InstallDate", "20231102");
    B::sz(o, "UninstallString", "MsiExec.exe /X" + office);
    B::sz(o, "ModifyPath", "MsiExec.exe /I" + office);
    B::dword(o, "EstimatedSize", 1843200);
    B::sz(o, "URLInfoAbout", "https://www.example.com/brightline");
    program(b, installer + office + "\\ARPPRODUCTICON.exe", 0xD35400);

    const std::string codecs = "{DE30C0DE-C0DE-4000-8000-0000000000A2}";
    RegKey& c = entry(b, Bits::Wow, codecs, "Meridian Codec Pack");
    B::sz(c, "Publisher", "Meridian");
    B::sz(c, "DisplayVersion", "12.4");
    B::sz(c, "UninstallString", "MsiExec.exe /X" + codecs);
    B::dword(c, "EstimatedSize", 36864);
    named(b, installer + codecs + "\\meridian.ico", icoFile(0x8E44AD));

    // Updates: listed only while "Show updates" is ticked.
    for (const char* kb : {"KB5001201", "KB5002340"}) {
        RegKey& u = entry(b, Bits::Native, office + "_" + kb,
                          std::string("Update for Brightline Office Suite (") + kb + ")");
        B::sz(u, "Publisher", "Brightline Software");
        B::dword(u, "TSAware", 1);
        B::sz(u, "UninstallString", "MsiExec.exe /X" + office + " PATCH=" + kb);
        B::dword(u, "EstimatedSize", 2048);
    }
    // A component of another product: never listed.
    RegKey& runtime = entry(b, Bits::Native, "BrightlineRuntime", "Brightline Runtime");
    B::dword(runtime, "SystemComponent", 1);
    B::sz(runtime, "UninstallString", "MsiExec.exe /X{DE30B0FF-1CE0-4000-8000-0000000000A3}");
    // A store package's shadow entry (empty marker): never listed; one with a marker is.
    B::sz(entry(b, Bits::Native, "PackagedNotes", "Packaged Notes"), "PackageMarker", "");
    RegKey& marked = entry(b, Bits::Native, "PackagedCalc", "Packaged Calculator");
    B::sz(marked, "PackageMarker", "Calculator_8wekyb3d8bbwe");
    B::sz(marked, "Publisher", "Packaged Apps");
}

void writeIcons(DemoBuilder& b) {
    const std::string pf = b.programFiles(Bits::Native);
    const std::string x86 = b.programFilesX86();

    // An icon file named by the display icon.
    const std::string aurora = x86 + "\\Aurora Photo";
    RegKey& a = entry(b, Bits::Wow, "AuroraPhoto", "Aurora Photo Studio");
    B::sz(a, "Publisher", "Aurora Imaging");
    B::sz(a, "DisplayVersion", "3.8.2");
    B::sz(a, "InstallDate", "20240312");
    B::sz(a, "InstallLocation", aurora);
    B::sz(a, "DisplayIcon", aurora + "\\aurora.ico");
    B::sz(a, "UninstallString", "\"" + aurora + "\\unins000.exe\"");
    B::dword(a, "EstimatedSize", 48213);
    B::sz(a, "URLInfoAbout", "https://www.example.com/aurora");
    named(b, aurora + "\\aurora.ico", icoFile(0xE67E22));
    program(b, aurora + "\\unins000.exe");
    program(b, aurora + "\\aurora.exe", 0xE67E22);

    // A program file with an icon index; a quoted one; one with an index past its icons.
    const std::string cobalt = pf + "\\Cobalt Player";
    RegKey& cp = entry(b, Bits::Native, "CobaltPlayer", "Cobalt Media Player");
    B::sz(cp, "Publisher", "Cobalt Media");
    B::sz(cp, "DisplayVersion", "2.1");
    B::sz(cp, "InstallLocation", cobalt);
    B::sz(cp, "DisplayIcon", cobalt + "\\cobalt.exe,2");
    B::sz(cp, "UninstallString", cobalt + "\\uninstall.exe");
    program(b, cobalt + "\\cobalt.exe", 0x2C3E50);
    program(b, cobalt + "\\uninstall.exe");
    named(b, cobalt + "\\playlist.db", std::string(120000, 'p'));

    const std::string fjord = pf + "\\Fjord Mail";
    RegKey& fm = entry(b, Bits::Native, "FjordMail", "Fjord Mail");
    B::sz(fm, "Publisher", "Fjord Labs");
    B::sz(fm, "DisplayIcon", "\"" + fjord + "\\fjord.ico\",0");
    B::sz(fm, "UninstallString", "\"" + fjord + "\\uninstall.exe\" /quiet");
    named(b, fjord + "\\fjord.ico", icoFile(0x2E86C1));
    program(b, fjord + "\\uninstall.exe");
    named(b, fjord + "\\mailbox.dat", std::string(2 * 1024 * 1024 + 300, 'm'));

    const std::string heron = pf + "\\Heron Draw";
    RegKey& hd = entry(b, Bits::Native, "HeronDraw", "Heron Draw");
    B::sz(hd, "Publisher", "Heron Graphics");
    B::sz(hd, "DisplayIcon", heron + "\\heron.ico,99");
    B::sz(hd, "UninstallString", heron + "\\uninstall.exe /S");
    named(b, heron + "\\heron.ico", icoFile(0x27AE60));
    program(b, heron + "\\uninstall.exe");

    // An icon file that is not an image: the list shows the default icon.
    const std::string ibis = pf + "\\Ibis Notes";
    RegKey& in = entry(b, Bits::Native, "IbisNotes", "Ibis Notes");
    B::sz(in, "Publisher", "Ibis");
    B::sz(in, "DisplayIcon", ibis + "\\ibis.ico");
    B::sz(in, "UninstallString", ibis + "\\uninstall.exe");
    named(b, ibis + "\\ibis.ico", "this is not an icon\r\n");
    program(b, ibis + "\\uninstall.exe");

    // No display icon: the folder search, one level down.
    const std::string juniper = pf + "\\Juniper Maps";
    RegKey& jm = entry(b, Bits::Native, "JuniperMaps", "Juniper Maps");
    B::sz(jm, "Publisher", "Juniper");
    B::sz(jm, "InstallLocation", juniper);
    B::sz(jm, "UninstallString", "\"" + juniper + "\\unins000.exe\"");
    program(b, juniper + "\\unins000.exe");
    named(b, juniper + "\\maps.dat", std::string(40000, 'j'));
    named(b, juniper + "\\bin\\juniper.ico", icoFile(0x16A085));

    // The folder search: a program with an icon, passing over the uninstaller; a library.
    const std::string sparrow = x86 + "\\Sparrow Sync";
    RegKey& ss = entry(b, Bits::Wow, "SparrowSync", "Sparrow Sync");
    B::sz(ss, "Publisher", "Sparrow");
    B::sz(ss, "InstallLocation", sparrow);
    B::sz(ss, "UninstallString", "\"" + sparrow + "\\unins000.exe\" /SILENT");
    program(b, sparrow + "\\unins000.exe");
    program(b, sparrow + "\\sparrow.exe", 0x1ABC9C);
    const std::string tern = pf + "\\Tern Fonts";
    RegKey& tf = entry(b, Bits::Native, "TernFonts", "Tern Font Pack");
    B::sz(tf, "Publisher", "Tern");
    B::sz(tf, "InstallLocation", tern);
    B::sz(tf, "UninstallString", "rundll32.exe \"" + tern + "\\tern.dll\",Uninstall");
    PeFileOptions library;
    library.iconColor = 0xCB4335;
    named(b, tern + "\\tern.dll", peFileBytes(library));
}

void writeFolders(DemoBuilder& b) {
    const std::string pf = b.programFiles(Bits::Native);
    const std::string x86 = b.programFilesX86();

    // No estimated size: the files directly in the folder are counted (not "data").
    const std::string kestrel = pf + "\\Kestrel Backup";
    RegKey& k = entry(b, Bits::Native, "KestrelBackup", "Kestrel Backup");
    B::sz(k, "Publisher", "Kestrel");
    B::sz(k, "InstallLocation", kestrel + "\\");
    B::sz(k, "UninstallString", "\"" + kestrel + "\\uninstall.exe");
    program(b, kestrel + "\\uninstall.exe");
    named(b, kestrel + "\\kestrel.ico", icoFile(0xC0392B));
    named(b, kestrel + "\\engine.bin", std::string(700000, 'k'));
    named(b, kestrel + "\\data\\catalog.db", std::string(5000000, 'c'));

    // The folder found from the Program Files folder's names: the display name is a folder.
    const std::string quill = x86 + "\\Quillpad";
    RegKey& q = entry(b, Bits::Wow, "{DE30AAAA-0000-4000-8000-0000000000B1}", "Quillpad");
    B::sz(q, "Publisher", "Quill Works");
    B::sz(q, "UninstallString", "MsiExec.exe /X{DE30AAAA-0000-4000-8000-0000000000B1}");
    named(b, quill + "\\quill.ico", icoFile(0xF1C40F));
    named(b, quill + "\\quill.dat", std::string(1500, 'q'));

    // An old installer's uninstaller with its log, written with short names.
    const std::string drift = pf + "\\Driftwood";
    RegKey& d = entry(b, Bits::Native, "Driftwood", "Driftwood Sketch");
    B::sz(d, "Publisher", "Driftwood");
    B::sz(d, "UninstallString",
          "C:\\PROGRA~1\\DRIFTW~1\\UNWISE.EXE C:\\PROGRA~1\\DRIFTW~1\\INSTALL.LOG");
    program(b, drift + "\\UNWISE.EXE");
    named(b, drift + "\\INSTALL.LOG", "wise install log\r\n");
    named(b, drift + "\\driftwood.ico", icoFile(0x996633));

    // An install location inside the Windows folder is no program folder; the readme gives it.
    const std::string hearth = pf + "\\Hearth Weather";
    RegKey& h = entry(b, Bits::Native, "{DE30BBBB-0000-4000-8000-0000000000B2}", "Hearth Weather");
    B::sz(h, "Publisher", "Hearth");
    B::sz(h, "InstallLocation", "C:\\windows\\system32");
    B::sz(h, "UninstallString", "MsiExec.exe /X{DE30BBBB-0000-4000-8000-0000000000B2}");
    B::sz(h, "Readme", hearth + "\\readme.txt");
    named(b, hearth + "\\readme.txt", "Hearth Weather\r\n");
    named(b, hearth + "\\hearth.ico", icoFile(0x5DADE2));

    // A command that names a folder: it is never started.
    const std::string lark = pf + "\\Larkspur";
    RegKey& l = entry(b, Bits::Native, "Larkspur", "Larkspur Reader");
    B::sz(l, "Publisher", "Larkspur");
    B::sz(l, "UninstallString", lark);
    named(b, lark + "\\larkspur.ico", icoFile(0xAF7AC5));

    // Large: shown in gigabytes.
    const std::string studio = pf + "\\Nimbus Game Studio";
    RegKey& n = entry(b, Bits::Native, "NimbusStudio", "Nimbus Game Studio");
    B::sz(n, "Publisher", "Nimbus Interactive");
    B::sz(n, "DisplayVersion", "2024.2");
    B::sz(n, "InstallDate", "20240601");
    B::sz(n, "InstallLocation", studio);
    B::sz(n, "UninstallString", "\"" + studio + "\\uninstall.exe\"");
    B::dword(n, "EstimatedSize", 3 * 1024 * 1024 + 512 * 1024);
    program(b, studio + "\\uninstall.exe");
    named(b, studio + "\\nimbus.ico", icoFile(0x1F618D));
}

void writeOddValues(DemoBuilder& b) {
    const std::string pf = b.programFiles(Bits::Native);
    const std::string x86 = b.programFilesX86();

    // Listed under its publisher: no display name, an uninstaller that exists.
    const std::string orca = x86 + "\\Orca Tools";
    RegKey& o = entry(b, Bits::Wow, "OrcaTools", "");
    B::sz(o, "Publisher", "Orca Utilities");
    B::sz(o, "UninstallString", orca + "\\uninstall.exe");
    program(b, orca + "\\uninstall.exe");

    // Install dates of 7 and 9 characters: no date.
    for (const auto& [key, date] :
         {std::pair{"PetrelSeven", "2023115"}, std::pair{"PetrelNine", "202311150"}}) {
        const std::string folder = pf + "\\" + key;
        RegKey& p = entry(b, Bits::Native, key, std::string("Petrel ") + key);
        B::sz(p, "Publisher", "Petrel");
        B::sz(p, "InstallDate", date);
        B::sz(p, "UninstallString", "\"" + folder + "\\uninstall.exe\"");
        program(b, folder + "\\uninstall.exe");
    }

    // Values of the wrong type, and a name far beyond 255 characters.
    const std::string raven = pf + "\\Raven Clock";
    RegKey& r = entry(b, Bits::Native, "RavenClock", "");
    B::dword(r, "DisplayVersion", 7);
    B::sz(r, "EstimatedSize", "4096");
    B::sz(r, "SystemComponent", "1");
    B::sz(r, "DisplayName", "Raven Clock " + std::string(300, 'z'));
    B::sz(r, "Publisher", "Raven");
    B::sz(r, "UninstallString", raven + "\\uninstall.exe");
    program(b, raven + "\\uninstall.exe");
    named(b, raven + "\\raven.ico", icoFile(0x34495E));
}

void writeUserPrograms(DemoBuilder& b) {
    // Per-user programs, installed below the user's profile.
    const std::string local = b.profile() + "\\AppData\\Local\\Programs";
    const std::string cv = "Software\\" + kUninstall;
    struct UserApp {
        const char* key;
        const char* name;
        const char* folder;
        std::uint32_t colour;
    };
    for (const UserApp& app : {UserApp{"PineconeChat", "Pinecone Chat", "Pinecone", 0x48C9B0},
                               UserApp{"BloknotPlus", "Блокнот Плюс", "Bloknot", 0xEC7063},
                               UserApp{"XiezibanPro", "写字板 Pro", "Xieziban", 0x5499C7}}) {
        const std::string folder = local + "\\" + app.folder;
        RegKey& u = b.hkcu(cv + "\\" + app.key);
        B::sz(u, "DisplayName", app.name);
        B::sz(u, "Publisher", app.name);
        B::sz(u, "DisplayVersion", "1.0");
        B::sz(u, "InstallLocation", folder);
        B::sz(u, "DisplayIcon", folder + "\\app.ico");
        B::sz(u, "UninstallString", "\"" + folder + "\\Uninstall.exe\" --user");
        named(b, folder + "\\app.ico", icoFile(app.colour));
        program(b, folder + "\\Uninstall.exe");
        named(b, folder + "\\app.asar", std::string(90000, 'a'));
    }
}

void writeTidy(DemoBuilder& b) {
    // Runs under Wine: the batch file deletes the program's key and its data file; the batch
    // file itself and the user's settings stay behind.
    const std::string tidy = b.programFiles(Bits::Native) + "\\Demo Tidy";
    RegKey& t = entry(b, Bits::Native, "DemoTidy", "Demo Tidy");
    B::sz(t, "Publisher", "DemoSoft");
    B::sz(t, "DisplayVersion", "1.0");
    B::sz(t, "InstallLocation", tidy);
    B::sz(t, "DisplayIcon", tidy + "\\tidy.ico");
    B::sz(t, "UninstallString", "\"" + tidy + "\\uninstall.bat\"");
    named(b, tidy + "\\uninstall.bat",
          "@echo off\r\n"
          "reg delete \"HKLM\\Software\\" +
              kUninstall +
              "\\DemoTidy\" /f\r\n"
              "del /q \"" +
              tidy +
              "\\tidy.dat\"\r\n"
              "del /q \"" +
              tidy + "\\tidy.ico\"\r\n");
    named(b, tidy + "\\tidy.ico", icoFile(0x3498DB));
    named(b, tidy + "\\tidy.dat", std::string(30000, 't'));
    named(b, tidy + "\\user.cfg", "[settings]\r\nlast=1\r\n");
}

} // namespace

void writeUninstallPrograms(DemoBuilder& b) {
    writePackages(b);
    writeIcons(b);
    writeFolders(b);
    writeOddValues(b);
    writeUserPrograms(b);
    writeTidy(b);
}

} // namespace lx::platform::demo
