// Browser helper objects for the manager to show: real module files (PE images with version
// information and icons) in both views, one BHO of each kind the manager reports as faulty, and
// two modules that share a file name. None of it is a scan finding: the modules exist, the
// missing one is named without a folder (no section tests a bare name), and the other two have
// no server path at all.

#include "platform/demo/DemoBuilder.h"
#include "platform/demo/PeFileWriter.h"

namespace lx::platform::demo {

namespace {

using B = DemoBuilder;

constexpr const char* kBhoKey =
    "Microsoft\\Windows\\CurrentVersion\\Explorer\\Browser Helper Objects";

std::string module(bool amd64, const std::string& company, const std::string& comments,
                   const std::string& version, std::uint32_t color) {
    PeFileOptions o;
    o.machine = amd64 ? PeFileOptions::Machine::Amd64 : PeFileOptions::Machine::I386;
    o.fileVersion[0] = static_cast<std::uint16_t>(version[0] - '0');
    o.tables = {PeStringTable{0x0409,
                              1200,
                              {{"CompanyName", company},
                               {"Comments", comments},
                               {"FileDescription", comments},
                               {"FileVersion", version}}}};
    o.iconColor = color;
    return peFileBytes(o);
}

void registerBho(DemoBuilder& b, Bits bits, const std::string& clsid, const char* name,
                 const std::string& server) {
    B::dword(B::sub(b.software(bits, kBhoKey), clsid), "NoExplorer", 1);
    if (!name)
        return;
    RegKey& cls = b.classes(bits, "CLSID\\" + clsid);
    B::sz(cls, "", name);
    if (server.empty())
        return;
    RegKey& inproc = B::sub(cls, "InprocServer32");
    B::sz(inproc, "", server);
    B::sz(inproc, "ThreadingModel", "Apartment");
}

void writeSet(DemoBuilder& b, Bits bits) {
    const bool native = bits == Bits::Native;
    const bool amd64 = native && b.win64();
    const std::string pf = b.programFiles(bits);
    const std::string tag = native ? "1" : "2";
    const std::string base = "{DE30B0B0-0000-4000-8000-0000000000" + tag;

    // The suite's toolbar helper (registered with the classes) gets a real module.
    b.file(pf + "\\Demo Suite\\demobho.dll",
           module(amd64, "Demo Software Inc.", " Demo Suite toolbar", "4.2.0.1187", 0x2F6FB5));

    // Both sets' web helpers are "bhohelper.dll", each in its own folder.
    const std::string helper = pf + "\\Demo Web Tools\\bhohelper.dll";
    b.file(helper,
           native ? module(amd64, "Demo Works", " PDF links in the browser", "3.1.0.12", 0xC0392B)
                  : module(amd64, "Demo Works", " search box in the toolbar", "2.7.4.0", 0x27AE60));
    b.ref(helper);
    registerBho(b, bits, base + "1}", native ? "Demo PDF Link Helper" : "Demo Search Assistant",
                helper);

    // A module that is nowhere: a bare name the loader would look for in the system folders.
    registerBho(b, bits, base + "2}", "Demo Coupon Toolbar", "democoupon" + tag + ".dll");
    b.gone("C:\\windows\\system32\\democoupon" + tag + ".dll");
    b.gone("C:\\windows\\democoupon" + tag + ".dll");
    // A class without a server.
    registerBho(b, bits, base + "3}", "Demo Orphan Helper", "");
}

} // namespace

void writeBrowserHelpers(DemoBuilder& b) {
    if (b.win64())
        writeSet(b, Bits::Native);
    writeSet(b, Bits::Wow);
}

} // namespace lx::platform::demo
