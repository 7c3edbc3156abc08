/*
 * Checks the demo machine generator from the outside. For each architecture it checks that a
 * generated machine has the Wine prefix layout: hive files whose headers and contents load back,
 * the control set link, two relative drive links, the standard folders and the fact files. Two
 * machines made with equal options must match file for file. Seed and scale may change the bulk
 * but never the planted fault list. A folder in use is refused unless forced, bad options write
 * nothing, and the startup shortcuts must name the expected targets.
 */
#include "DemoTestSupport.h"
#include "platform/files/ShellLinkBytes.h"
#include "platform/hive/HiveText.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace demo_test;
using lx::platform::HiveLoadResult;
using lx::platform::loadHiveFile;
using lx::platform::RegKey;
using lx::platform::demo::createDemoMachine;
using lx::platform::demo::DemoOptions;

namespace {

// Every file and link below `root`, relative path -> content (a link: "-> target").
std::map<std::string, std::string> snapshot(const fs::path& root) {
    // A std::map keeps its keys sorted, so two snapshots compare equal however the directory walk
    // happens to order its entries.
    std::map<std::string, std::string> out;
    // By default recursive_directory_iterator does not follow directory symlinks, so the
    // dosdevices links are recorded as links and the walk never loops back through y: to "..".
    for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
        // Keys are paths relative to the root, so snapshots of two different machine folders can
        // be compared directly.
        const fs::path rel = fs::relative(it->path(), root);
        if (it->is_symlink())
            out[rel.string()] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            out[rel.string()] = readFile(it->path());
        else
            out[rel.string()] = "<dir>";
    }
    return out;
}

// The parameter is the architecture string, "win64" or "win32", as INSTANTIATE_TEST_SUITE_P below
// supplies it.
class DemoLayout : public ::testing::TestWithParam<std::string> {};

} // namespace

TEST_P(DemoLayout, HasTheWineLayoutAndLoadsBack) {
    const std::string arch = GetParam();
    const bool win64 = arch == "win64";
    const GeneratedMachine& m = generated(arch);
    ASSERT_TRUE(m.result.ok) << m.result.error;
    // At the default scale the machine holds more than 20000 values; the scale test below bounds
    // scale 0 under 3000.
    EXPECT_GT(m.result.values, 20000u);

    // Each hive file, paired with the key path its header must declare it relative to; user.reg is
    // expected under one fixed user SID.
    const struct {
        const char* file;
        const char* relativeTo;
    } hives[] = {
        {"system.reg", "\\Registry\\Machine"},
        {"user.reg", "\\Registry\\User\\S-1-5-21-0-0-0-1000"},
        {"userdef.reg", "\\Registry\\User\\.Default"},
    };
    for (const auto& h : hives) {
        SCOPED_TRACE(h.file);
        const std::string text = readFile(m.dir / h.file);
        // rfind with position 0 only matches at the start, so this checks that the text begins
        // with the header.
        EXPECT_EQ(text.rfind("WINE REGISTRY Version 2", 0), 0u);
        EXPECT_NE(text.find("#arch=" + arch), std::string::npos);
        // Loading into a scratch key only checks that the file parses and yields at least one
        // subkey.
        RegKey mount("mount");
        HiveLoadResult loaded = loadHiveFile(m.dir / h.file, mount);
        ASSERT_TRUE(loaded.ok) << loaded.error;
        EXPECT_EQ(loaded.header.relativeTo, h.relativeTo);
        EXPECT_EQ(loaded.header.arch, arch);
        EXPECT_FALSE(mount.subKeys().empty());
    }

    // The control set link survives the trip through the file, as Wine keeps it.
    RegKey machine("Machine");
    ASSERT_TRUE(loadHiveFile(m.dir / "system.reg", machine).ok);
    // CurrentControlSet must come back as a link key whose SymbolicLinkValue, of type REG_LINK,
    // holds the UTF-16 path of ControlSet001, and that target key must exist.
    RegKey* ccs = machine.findSubKey("System")->findSubKey("CurrentControlSet");
    ASSERT_NE(ccs, nullptr);
    EXPECT_TRUE(ccs->isLink);
    const auto link = ccs->findValue("SymbolicLinkValue");
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->type(), REG_LINK);
    EXPECT_EQ(lx::text::bytesToUtf16(link->data()), u"\\Registry\\Machine\\System\\ControlSet001");
    EXPECT_NE(machine.findSubKey("System")->findSubKey("ControlSet001"), nullptr);
    // The 32-bit branch exists exactly on win64.
    EXPECT_EQ(machine.findSubKey("Software")->findSubKey("Wow6432Node") != nullptr, win64);

    // Drive C: and Y: (the machine's folder, where the hive files lie, so that the hive list maps
    // them to a drive), relative links both, so that nothing leads to the host's root.
    std::vector<std::string> letters;
    // dosdevices must contain exactly c: and y:; the names are sorted because directory_iterator
    // gives no order.
    for (const auto& e : fs::directory_iterator(m.dir / "dosdevices"))
        letters.push_back(e.path().filename().string());
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(letters, (std::vector<std::string>{"c:", "y:"}));
    EXPECT_EQ(fs::read_symlink(m.dir / "dosdevices" / "c:"), fs::path("../drive_c"));
    EXPECT_EQ(fs::read_symlink(m.dir / "dosdevices" / "y:"), fs::path(".."));
    EXPECT_TRUE(fs::equivalent(m.dir / "dosdevices" / "y:" / "user.reg", m.dir / "user.reg"));

    // An empty result from findOnDriveC means the Windows path has no file or folder behind it on
    // drive C.
    for (const char* folder : {"windows\\system32", "Program Files", "ProgramData",
                               "users\\demo\\Documents", "users\\Public"})
        EXPECT_FALSE(findOnDriveC(m.dir, std::string("C:\\") + folder).empty()) << folder;
    // Comparing with win64 checks both directions: these folders exist on win64 and are absent on
    // win32.
    EXPECT_EQ(!findOnDriveC(m.dir, "C:\\windows\\syswow64").empty(), win64);
    EXPECT_EQ(!findOnDriveC(m.dir, "C:\\Program Files (x86)").empty(), win64);
    EXPECT_FALSE(findOnDriveC(m.dir, "C:\\windows\\win.ini").empty());
    EXPECT_FALSE(findOnDriveC(m.dir, "C:\\config.sys").empty());

    const std::string facts = readFile(m.dir / ".lumivex" / "demo.ini");
    // The trailing newlines make each entry match whole, so "seed=1\n" would not match a line such
    // as "seed=12".
    for (const std::string& line : std::vector<std::string>{"generator=lumivex-demo", "seed=1\n",
                                                            "arch=" + arch + "\n", "scale=1\n"})
        EXPECT_NE(facts.find(line), std::string::npos) << line;
    EXPECT_NE(readFile(m.dir / ".lumivex" / "facts").find("userName=demo"), std::string::npos);
}

// Runs every DemoLayout test twice, once per architecture.
INSTANTIATE_TEST_SUITE_P(Arch, DemoLayout, ::testing::Values("win64", "win32"));

// snapshot covers every file's content and every link target, so any nondeterminism in generation
// makes the two maps differ.
TEST(DemoMachine, SameOptionsGiveIdenticalMachines) {
    TempFolder tmp;
    DemoOptions options;
    options.seed = 42;
    ASSERT_TRUE(createDemoMachine(tmp.path() / "a", options).ok);
    ASSERT_TRUE(createDemoMachine(tmp.path() / "b", options).ok);
    EXPECT_EQ(snapshot(tmp.path() / "a"), snapshot(tmp.path() / "b"));
}

// Each variant changes a single field of the default options: the seed, scale 2, or scale 0.
TEST(DemoMachine, SeedAndScaleChangeTheBulkNeverThePlantedFaults) {
    TempFolder tmp;
    DemoOptions base;
    DemoOptions otherSeed = base;
    otherSeed.seed = 7;
    DemoOptions larger = base;
    larger.scale = 2;
    DemoOptions none = base;
    none.scale = 0;
    // make reports a failure with EXPECT and still returns the result, so the remaining checks run
    // and show what else differs.
    auto make = [&](const char* name, const DemoOptions& o) {
        auto r = createDemoMachine(tmp.path() / name, o);
        EXPECT_TRUE(r.ok) << r.error;
        return r;
    };
    auto r1 = make("base", base);
    make("seed", otherSeed);
    auto r2 = make("large", larger);
    auto r0 = make("none", none);

    // planted.tsv lists the planted faults; it must be byte-identical whatever the seed or scale.
    const std::string planted = readFile(tmp.path() / "base" / ".lumivex" / "planted.tsv");
    for (const char* other : {"seed", "large", "none"})
        EXPECT_EQ(readFile(tmp.path() / other / ".lumivex" / "planted.tsv"), planted) << other;
    EXPECT_NE(readFile(tmp.path() / "seed" / "user.reg"),
              readFile(tmp.path() / "base" / "user.reg"));
    // The bulk grows with the scale; the standard content and the faults stay.
    EXPECT_GT(r2.values - r0.values, (r1.values - r0.values) * 19 / 10);
    EXPECT_LT(r0.values, 3000u);
}

// The folder already holds an unrelated file and a stale file inside drive_c.
TEST(DemoMachine, RefusesAFolderInUseUnlessForced) {
    TempFolder tmp;
    const fs::path dir = tmp.path() / "machine";
    fs::create_directories(dir / "drive_c");
    std::ofstream(dir / "notes.txt") << "mine";
    std::ofstream(dir / "drive_c" / "stale.txt") << "old";

    DemoOptions options;
    options.scale = 0;
    auto refused = createDemoMachine(dir, options);
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("not empty"), std::string::npos) << refused.error;
    // The refused call must leave the folder untouched: no hive is written and the stale file
    // remains.
    EXPECT_FALSE(fs::exists(dir / "system.reg"));
    EXPECT_TRUE(fs::exists(dir / "drive_c" / "stale.txt"));

    options.force = true;
    auto forced = createDemoMachine(dir, options);
    ASSERT_TRUE(forced.ok) << forced.error;
    EXPECT_TRUE(fs::exists(dir / "system.reg"));
    // The machine's own parts are replaced whole; anything else in the folder stays.
    EXPECT_FALSE(fs::exists(dir / "drive_c" / "stale.txt"));
    EXPECT_EQ(readFile(dir / "notes.txt"), "mine");

    // An empty folder is used as it is.
    fs::create_directories(tmp.path() / "empty");
    // force is cleared again to show that an empty folder needs no forcing.
    options.force = false;
    EXPECT_TRUE(createDemoMachine(tmp.path() / "empty", options).ok);
}

// Each case has exactly one invalid field; the error must name that field and the target folder
// must never be created.
TEST(DemoMachine, RejectsBadOptionsWithoutWritingAnything) {
    TempFolder tmp;
    struct Case {
        const char* arch;
        int scale;
        const char* error;
    } cases[] = {{"arm64", 1, "architecture"}, {"win64", -1, "scale"}};
    for (const auto& c : cases) {
        DemoOptions o;
        o.arch = c.arch;
        o.scale = c.scale;
        auto r = createDemoMachine(tmp.path() / "m", o);
        EXPECT_FALSE(r.ok) << c.arch;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
        // The same path "m" is reused for every case, which only works because no case creates it.
        EXPECT_FALSE(fs::exists(tmp.path() / "m"));
    }
    // A file where the folder should be.
    std::ofstream(tmp.path() / "file") << "x";
    // A regular file at the target path is refused even with default options.
    EXPECT_FALSE(createDemoMachine(tmp.path() / "file", DemoOptions{}).ok);
}

TEST(DemoMachine, StartupShortcutsNameTheirTargets) {
    // Uses the win64 machine, since some targets lie under Program Files (x86).
    const GeneratedMachine& m = generated("win64");
    ASSERT_TRUE(m.result.ok);
    const std::string common =
        "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\";
    const std::string user =
        "C:\\users\\demo\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\";
    const std::string backup = "C:\\Program Files (x86)\\Nordavin\\Lumivex\\Backup\\";
    const struct {
        std::string link;
        std::string target;
        bool exists;
    } cases[] = {
        {common + "Demo Suite Tray.lnk", "C:\\Program Files\\Demo Suite\\tray.exe", true},
        {user + "Demo Capital.LNK", "C:\\Program Files\\Demo Suite\\suite.exe", true},
        {user + "Retired Helper.lnk", "C:\\Program Files\\Demo Retired\\helper.exe", false},
        {user + "Программа 日本.lnk", "C:\\Program Files (x86)\\Demo Startup\\startagent32.exe",
         true},
        {backup + "AllUsers\\Demo Suite Tray.lnk", "C:\\Program Files\\Demo Suite\\tray.exe", true},
        {backup + "CurUser\\Demo Agent Later.lnk",
         "C:\\Program Files (x86)\\Demo Startup\\startagent32.exe", true},
    };
    for (const auto& c : cases) {
        const fs::path file = findOnDriveC(m.dir, c.link);
        ASSERT_FALSE(file.empty()) << c.link;
        const auto link = lx::platform::ParseShellLink(readFile(file));
        ASSERT_TRUE(link) << c.link;
        EXPECT_EQ(link->TargetPath, c.target) << c.link;
        // exists is compared both ways: present targets must be found and the retired one must not
        // be.
        EXPECT_EQ(!findOnDriveC(m.dir, c.target).empty(), c.exists) << c.target;
    }
}
