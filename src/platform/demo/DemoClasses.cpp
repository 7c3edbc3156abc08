// HKLM\Software\Classes: file types with their open commands, class registrations, type
// libraries and interfaces. Class identifiers and interfaces of 32-bit programs live under
// Classes\Wow6432Node on win64; file types and type libraries are shared by both views.

#include "platform/demo/DemoBuilder.h"

namespace lx::platform::demo {

namespace {

using B = DemoBuilder;

const char* const kSuiteLib = "{DE30D000-0000-4000-8000-000000000001}";

void fileType(DemoBuilder& b, const char* ext, const char* progId, const char* description,
              const char* contentType) {
    RegKey& e = b.classes(Bits::Wow, ext);
    B::sz(e, "", progId);
    if (contentType)
        B::sz(e, "Content Type", contentType);
    B::sz(b.classes(Bits::Wow, progId), "", description);
}

void command(DemoBuilder& b, const std::string& progId, const char* verb, const std::string& line,
             bool expand = false) {
    RegKey& k = b.classes(Bits::Wow, progId + "\\shell\\" + verb + "\\command");
    if (expand)
        B::expandSz(k, "", line);
    else
        B::sz(k, "", line);
}

void writeFileTypes(DemoBuilder& b) {
    const std::string suite = b.programFiles(Bits::Native) + "\\Demo Suite";

    fileType(b, ".txt", "txtfile", "Text Document", "text/plain");
    B::sz(b.classes(Bits::Wow, ".txt"), "PerceivedType", "text");
    RegKey& txt = b.classes(Bits::Wow, "txtfile");
    // Resource references: the "@" keeps every path test quiet.
    B::expandSz(txt, "FriendlyTypeName", "@%SystemRoot%\\system32\\notepad.exe,-469");
    B::dword(txt, "EditFlags", 0x00210000);
    B::expandSz(B::sub(txt, "DefaultIcon"), "", "%SystemRoot%\\system32\\imageres.dll,-102");
    command(b, "txtfile", "open", "%SystemRoot%\\system32\\DEMOPAD.EXE %1", true);
    b.ref("C:\\windows\\system32\\demopad.exe");

    fileType(b, ".exe", "exefile", "Application", "application/x-msdownload");
    command(b, "exefile", "open", "\"%1\" %*");
    fileType(b, ".bat", "batfile", "Windows Batch File", nullptr);
    command(b, "batfile", "open", "\"%1\" %*");
    fileType(b, ".reg", "regfile", "Registration Entries", nullptr);
    command(b, "regfile", "open", "regedit.exe \"%1\"");

    fileType(b, ".htm", "htmlfile", "HTML Document", "text/html");
    fileType(b, ".html", "htmlfile", "HTML Document", "text/html");
    command(b, "htmlfile", "open", "\"" + suite + "\\viewer.exe\" %1");

    fileType(b, ".dsd", "DemoSuite.Document", "Demo Suite Document", "application/x-demo-suite");
    B::sz(b.classes(Bits::Wow, "DemoSuite.Document\\DefaultIcon"), "", suite + "\\suite.exe,1");
    command(b, "DemoSuite.Document", "open", "\"" + suite + "\\suite.exe\" \"%1\"");
    command(b, "DemoSuite.Document", "print", "\"" + suite + "\\suite.exe\" /p \"%1\"");
    b.ref(suite + "\\suite.exe");

    fileType(b, ".dvw", "DemoViewer.File", "Demo Viewer File", nullptr);
    command(b, "DemoViewer.File", "open", "\"%ProgramFiles%\\Demo Suite\\viewer.exe\" \"%1\"",
            true);
    b.ref(b.programFilesX86() + "\\Demo Suite\\viewer.exe");

    // A host program with a quoted library: the open command's program is the host.
    fileType(b, ".dzp", "DemoArchive", "Demo Archive", "application/x-demo-archive");
    command(b, "DemoArchive", "open",
            "C:\\windows\\system32\\demorun.exe \"C:\\windows\\system32\\demo02.dll\","
            "OpenArchive %1");
    b.ref("C:\\windows\\system32\\demorun.exe");

    command(b, "Applications\\suite.exe", "open", "\"" + suite + "\\suite.exe\" \"%1\"");
}

void writeClassSet(DemoBuilder& b, Bits bits) {
    const std::string suite = b.programFiles(bits) + "\\Demo Suite";
    auto clsid = [&](const std::string& id) -> RegKey& { return b.classes(bits, "CLSID\\" + id); };

    RegKey& bho = clsid("{DE30B0B0-0000-4000-8000-000000000001}");
    B::sz(bho, "", "Demo Toolbar Helper");
    RegKey& bhoServer = B::sub(bho, "InprocServer32");
    B::sz(bhoServer, "", suite + "\\demobho.dll");
    B::sz(bhoServer, "ThreadingModel", "Apartment");
    b.ref(suite + "\\demobho.dll");

    RegKey& app = clsid("{DE30C000-0000-4000-8000-000000000001}");
    B::sz(app, "", "Demo Suite Application");
    B::sz(B::sub(app, "LocalServer32"), "", "\"" + suite + "\\suite.exe\" /automation");
    B::sz(B::sub(app, "ProgID"), "", "DemoSuite.Application.4");
    B::sz(B::sub(app, "VersionIndependentProgID"), "", "DemoSuite.Application");
    B::sz(B::sub(app, "DefaultIcon"), "", suite + "\\suite.exe,0");
    // Data holding "{" is skipped by the custom-controls section.
    B::sz(B::sub(app, "TypeLib"), "", kSuiteLib);
    b.ref(suite + "\\suite.exe");

    RegKey& ext = clsid("{DE30C000-0000-4000-8000-000000000002}");
    B::sz(ext, "", "Demo Shell Extension");
    RegKey& extServer = B::sub(ext, "InprocServer32");
    B::expandSz(extServer, "", "%SystemRoot%\\system32\\demo03.dll");
    B::sz(extServer, "ThreadingModel", "Both");
    // The comma cut leaves the library, which exists.
    B::expandSz(B::sub(ext, "DefaultIcon"), "", "%SystemRoot%\\system32\\demo05.dll,-21787");
    b.ref("C:\\windows\\system32\\demo03.dll");
    b.ref("C:\\windows\\system32\\demo05.dll");

    RegKey& shortName = clsid("{DE30C000-0000-4000-8000-000000000003}");
    B::sz(shortName, "", "Demo Short Name Server");
    B::sz(B::sub(shortName, "InprocServer32"), "", "C:\\PROGRA~1\\DEMOSU~1\\suite.dll");
    b.ref("C:\\Program Files\\Demo Suite\\suite.dll");

    RegKey& treatAs = clsid("{DE30C000-0000-4000-8000-000000000004}");
    B::sz(treatAs, "", "Demo Legacy Object");
    B::sz(B::sub(treatAs, "TreatAs"), "", "{DE30C000-0000-4000-8000-000000000002}");

    RegKey& iface = b.classes(bits, "Interface\\{DE30E000-0000-4000-8000-000000000001}");
    B::sz(iface, "", "IDemoSuiteApplication");
    B::sz(B::sub(iface, "ProxyStubClsid32"), "", "{00020424-0000-0000-C000-000000000046}");
    RegKey& ifaceLib = B::sub(iface, "TypeLib");
    B::sz(ifaceLib, "", kSuiteLib);
    B::sz(ifaceLib, "Version", "4.0");

    RegKey& progId = b.classes(Bits::Wow, "DemoSuite.Application");
    B::sz(progId, "", "Demo Suite Application");
    B::sz(B::sub(progId, "CLSID"), "", "{DE30C000-0000-4000-8000-000000000001}");
}

void writeTypeLibs(DemoBuilder& b) {
    RegKey& lib = b.classes(Bits::Wow, std::string("TypeLib\\") + kSuiteLib + "\\4.0");
    B::sz(lib, "", "Demo Suite 4.0 Type Library");
    B::sz(B::sub(lib, "FLAGS"), "", "0");
    const std::string x86Suite = b.programFilesX86() + "\\Demo Suite";
    B::sz(B::sub(lib, "0\\win32"), "", x86Suite + "\\suite.dll");
    b.ref(x86Suite + "\\suite.dll");
    if (b.win64()) {
        const std::string suite = b.programFiles(Bits::Native) + "\\Demo Suite";
        B::sz(B::sub(lib, "0\\win64"), "", suite + "\\suite.dll");
        b.ref(suite + "\\suite.dll");
    }
    // HELPDIR's default value is an ordinary path and is tested as one.
    B::sz(B::sub(lib, "HELPDIR"), "", x86Suite + "\\Help");
    b.ref(x86Suite + "\\Help");
}

} // namespace

void writeClasses(DemoBuilder& b) {
    writeFileTypes(b);
    if (b.win64())
        writeClassSet(b, Bits::Native);
    writeClassSet(b, Bits::Wow);
    writeTypeLibs(b);
}

} // namespace lx::platform::demo
