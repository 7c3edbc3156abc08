// The bulk of the demo registry: file types, classes, interfaces, type libraries, devices,
// services and application settings, multiplied by the scale. All of it is valid: every path
// names a file that exists, other texts hold no drive path at all. Names grow with their index,
// so keys are appended in enumeration order and a large scale builds quickly.

#include "platform/demo/DemoBuilder.h"
#include "platform/demo/DemoRandom.h"

#include <array>
#include <cstdio>

namespace lx::platform::demo {

namespace {

using B = DemoBuilder;

constexpr std::array<const char*, 24> kWords = {
    "Chart",  "Sheet", "Note",   "Plan",   "Draw",   "Track",  "Map",    "Log",
    "Script", "Photo", "Sound",  "Movie",  "Budget", "Recipe", "Garden", "Star",
    "Route",  "Score", "Ledger", "Sketch", "Quiz",   "Poem",   "Chord",  "Model"};

constexpr std::array<const char*, 5> kThreading = {"Apartment", "Both", "Free", "Neutral",
                                                   "Apartment"};
constexpr std::array<const char*, 4> kPerceived = {"document", "text", "image", "audio"};

struct Counts {
    int fileTypes, classes, interfaces, typeLibs, devices, services, userVendors, machineVendors;
};
// Per unit of scale: about 34,000 values on win64, fewer on win32.
constexpr Counts kPerUnit = {1200, 800, 600, 150, 400, 250, 200, 150};

std::string number(int i, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, i);
    return buf;
}

std::string hex(std::uint64_t v, int digits) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*llX", digits, static_cast<unsigned long long>(v));
    std::string s(buf);
    return s.substr(s.size() - static_cast<size_t>(digits));
}

// A class identifier whose first group grows with the index (unique, in order).
std::string guid(std::uint32_t first, DemoRandom& rng) {
    return "{" + hex(first, 8) + "-" + hex(rng.next(), 4) + "-4" + hex(rng.next(), 3) + "-8" +
           hex(rng.next(), 3) + "-" + hex(rng.next(), 12) + "}";
}

const char* word(DemoRandom& rng) {
    return kWords[rng.below(kWords.size())];
}

std::string demoDll(DemoRandom& rng) {
    return "demo" + number(static_cast<int>(rng.below(20)), 2) + ".dll";
}

class Bulk {
public:
    Bulk(DemoBuilder& b, int scale)
        : b_(b), rng_(b.options().seed * 0x2545F4914F6CDD1Dull + 17), scale_(scale) {}

    void run() {
        fileTypes(kPerUnit.fileTypes * scale_);
        for (Bits bits : sets()) {
            classes(bits, kPerUnit.classes * scale_);
            interfaces(bits, kPerUnit.interfaces * scale_);
        }
        typeLibs(kPerUnit.typeLibs * scale_);
        devices(kPerUnit.devices * scale_);
        services(kPerUnit.services * scale_);
        userVendors(kPerUnit.userVendors * scale_);
        for (Bits bits : sets())
            machineVendors(bits, kPerUnit.machineVendors * scale_);
        b_.ref("C:\\windows\\system32\\demopad.exe");
        b_.ref("C:\\windows\\system32\\drivers\\demosvc.sys");
    }

private:
    std::vector<Bits> sets() const {
        return b_.win64() ? std::vector<Bits>{Bits::Native, Bits::Wow}
                          : std::vector<Bits>{Bits::Wow};
    }

    std::string suite(Bits bits) const { return b_.programFiles(bits) + "\\Demo Suite"; }

    void systemDll(RegKey& key, std::string_view name, bool expand) {
        std::string dll = demoDll(rng_);
        if (expand)
            B::expandSz(key, name, "%SystemRoot%\\system32\\" + dll);
        else
            B::sz(key, name, "C:\\windows\\system32\\" + dll);
        b_.ref("C:\\windows\\system32\\" + dll);
    }

    void fileTypes(int count) {
        std::vector<std::string> progIds;
        progIds.reserve(static_cast<size_t>(count));
        // Extensions first, then their types: each group arrives in name order.
        for (int i = 0; i < count; ++i) {
            const char* w = word(rng_);
            std::string progId = "DemoFmt" + number(i, 6) + "." + w;
            RegKey& ext = b_.classes(Bits::Wow, ".dmo" + number(i, 6));
            B::sz(ext, "", progId);
            B::sz(ext, "Content Type", std::string("application/x-demo-") + w);
            B::sz(ext, "PerceivedType", kPerceived[rng_.below(kPerceived.size())]);
            progIds.push_back(std::move(progId));
        }
        for (int i = 0; i < count; ++i) {
            RegKey& type = b_.classes(Bits::Wow, progIds[static_cast<size_t>(i)]);
            B::sz(type, "", std::string(word(rng_)) + " Document " + std::to_string(i));
            B::expandSz(type, "FriendlyTypeName",
                        "@%SystemRoot%\\system32\\" + demoDll(rng_) + ",-" +
                            std::to_string(1000 + rng_.below(9000)));
            B::dword(type, "EditFlags", rng_.below(2) ? 0x00010000 : 0);
            B::expandSz(B::sub(type, "DefaultIcon"), "",
                        "%SystemRoot%\\system32\\" + demoDll(rng_) + "," +
                            std::to_string(rng_.below(40)));
            RegKey& cmd = B::sub(type, "shell\\open\\command");
            switch (rng_.below(4)) {
            case 0:
                B::sz(cmd, "", "\"" + suite(Bits::Native) + "\\suite.exe\" \"%1\"");
                break;
            case 1:
                B::sz(cmd, "", "\"" + suite(Bits::Native) + "\\viewer.exe\" /view \"%1\"");
                break;
            case 2:
                B::expandSz(cmd, "", "%SystemRoot%\\system32\\DEMOPAD.EXE %1");
                break;
            default:
                B::expandSz(cmd, "", "\"%ProgramFiles%\\Demo Suite\\viewer.exe\" \"%1\"");
                break;
            }
        }
        b_.ref(suite(Bits::Native) + "\\suite.exe");
        b_.ref(suite(Bits::Native) + "\\viewer.exe");
        b_.ref(b_.programFilesX86() + "\\Demo Suite\\viewer.exe");
    }

    void classes(Bits bits, int count) {
        const std::uint32_t base = bits == Bits::Native ? 0x10000000u : 0x20000000u;
        for (int i = 0; i < count; ++i) {
            const char* w = word(rng_);
            RegKey& cls =
                b_.classes(bits, "CLSID\\" + guid(base + static_cast<std::uint32_t>(i), rng_));
            B::sz(cls, "", std::string("Demo ") + w + " Object " + std::to_string(i));
            RegKey& server = B::sub(cls, "InprocServer32");
            if (rng_.below(5) == 0) {
                B::sz(server, "", suite(bits) + "\\suite.dll");
                b_.ref(suite(bits) + "\\suite.dll");
            } else {
                systemDll(server, "", rng_.below(2) == 0);
            }
            B::sz(server, "ThreadingModel", kThreading[rng_.below(kThreading.size())]);
            B::sz(B::sub(cls, "ProgID"), "",
                  std::string("Demo") + w + ".Object." + std::to_string(i));
            B::sz(B::sub(cls, "Version"), "", std::to_string(1 + rng_.below(4)) + ".0");
        }
    }

    void interfaces(Bits bits, int count) {
        const std::uint32_t base = bits == Bits::Native ? 0x30000000u : 0x40000000u;
        for (int i = 0; i < count; ++i) {
            RegKey& iface =
                b_.classes(bits, "Interface\\" + guid(base + static_cast<std::uint32_t>(i), rng_));
            B::sz(iface, "", std::string("IDemo") + word(rng_) + std::to_string(i));
            B::sz(B::sub(iface, "ProxyStubClsid32"), "", "{00020424-0000-0000-C000-000000000046}");
            B::sz(B::sub(iface, "NumMethods"), "", std::to_string(3 + rng_.below(20)));
        }
    }

    void typeLibs(int count) {
        for (int i = 0; i < count; ++i) {
            RegKey& lib = b_.classes(
                Bits::Wow,
                "TypeLib\\" + guid(0x50000000u + static_cast<std::uint32_t>(i), rng_) + "\\1.0");
            B::sz(lib, "", std::string("Demo ") + word(rng_) + " Type Library");
            systemDll(B::sub(lib, "0\\win32"), "", false);
            B::sz(B::sub(lib, "FLAGS"), "", "0");
            B::sz(B::sub(lib, "HELPDIR"), "", "C:\\windows\\system32");
        }
        b_.ref("C:\\windows\\system32");
    }

    void devices(int count) {
        RegKey& root = b_.hklm("System\\ControlSet001\\Enum\\ROOT");
        for (int i = 0; i < count; ++i) {
            const char* w = word(rng_);
            std::string upper;
            for (const char* c = w; *c; ++c)
                upper.push_back(static_cast<char>(*c >= 'a' && *c <= 'z' ? *c - 32 : *c));
            RegKey& dev = B::sub(root, "DEMO_" + upper + "\\" + number(i, 6));
            B::sz(dev, "DeviceDesc", std::string("@demo.inf,%demo.devicedesc%;Demo ") + w);
            B::multiSz(dev, "HardwareID", {"ROOT\\DEMO_" + upper, "DEMO_" + upper});
            B::multiSz(dev, "CompatibleIDs", {"DEMO_GENERIC"});
            B::sz(dev, "Class", "System");
            B::sz(dev, "ClassGUID", "{4d36e97d-e325-11ce-bfc1-08002be10318}");
            B::sz(dev, "Driver", "{4d36e97d-e325-11ce-bfc1-08002be10318}\\" + number(i, 4));
            B::sz(dev, "Mfg", "Demo Devices");
            B::sz(dev, "Service", "DemoSvc" + number(static_cast<int>(rng_.below(100)), 6));
            B::dword(dev, "ConfigFlags", 0);
            B::dword(dev, "Capabilities", rng_.below(0x100));
            B::sz(dev, "ContainerID", guid(0x60000000u + static_cast<std::uint32_t>(i), rng_));
            B::sz(dev, "LocationInformation", "Demo bus " + std::to_string(rng_.below(8)));
        }
    }

    void services(int count) {
        RegKey& root = b_.hklm("System\\ControlSet001\\Services");
        for (int i = 0; i < count; ++i) {
            RegKey& svc = B::sub(root, "DemoSvc" + number(i, 6));
            B::dword(svc, "Type", 1);
            B::dword(svc, "Start", 3);
            B::dword(svc, "ErrorControl", 1);
            B::sz(svc, "ImagePath", "system32\\drivers\\demosvc.sys");
            B::sz(svc, "DisplayName",
                  std::string("Demo ") + word(rng_) + " Service " + std::to_string(i));
            // Plain text: Wine's service manager skips services whose description is not a
            // string it can read directly.
            B::sz(svc, "Description", std::string("Demo service for ") + word(rng_) + " devices");
            B::sz(svc, "Group", "Extended Base");
        }
    }

    void settings(RegKey& key, Bits bits, const char* w) {
        B::dword(key, "WindowLeft", rng_.below(1600));
        B::dword(key, "WindowTop", rng_.below(900));
        B::dword(key, "ShowToolbar", rng_.below(2));
        B::sz(key, "Theme", rng_.below(2) ? "Light" : "Dark");
        B::sz(key, "Language", "en-US");
        B::sz(key, "Url", std::string("https://www.example.com/") + w);
        B::sz(key, "InstanceId", guid(rng_.below(0x7fffffff), rng_));
        B::binary(key, "Placement", std::string(16, static_cast<char>(rng_.below(256))));
        B::multiSz(key, "RecentSearches", {w, word(rng_), word(rng_)});
        B::sz(key, "InstallPath", suite(bits));
        B::sz(key, "Helper", "\"" + suite(bits) + "\\tray.exe\" /embedding");
        b_.ref(suite(bits));
        b_.ref(suite(bits) + "\\tray.exe");
    }

    void userVendors(int count) {
        const std::string docs = b_.profile() + "\\Documents\\";
        for (int i = 0; i < count; ++i) {
            const char* w = word(rng_);
            RegKey& app =
                b_.hkcu("Software\\Demo" + number(i, 6) + " " + w + "Soft\\" + w + " Studio");
            B::sz(app, "Version",
                  std::to_string(1 + rng_.below(9)) + "." + std::to_string(rng_.below(10)));
            RegKey& s = B::sub(app, "Settings");
            settings(s, Bits::Native, w);
            const char* docsList[] = {"notes.txt", "todo.txt", "letter.doc", "report.doc"};
            B::sz(s, "LastFile", docs + docsList[rng_.below(4)]);
        }
        for (const char* f : {"notes.txt", "todo.txt", "letter.doc", "report.doc"})
            b_.ref(docs + f);
    }

    void machineVendors(Bits bits, int count) {
        const char* tag = bits == Bits::Native ? " x64" : " x86";
        for (int i = 0; i < count; ++i) {
            const char* w = word(rng_);
            RegKey& app = b_.software(bits, "Demo" + number(i, 6) + " " + w + "Works" + tag + "\\" +
                                                w + " Server");
            settings(app, bits, w);
        }
    }

    DemoBuilder& b_;
    DemoRandom rng_;
    int scale_;
};

} // namespace

void writeBulk(DemoBuilder& b) {
    if (b.options().scale > 0)
        Bulk(b, b.options().scale).run();
}

} // namespace lx::platform::demo
