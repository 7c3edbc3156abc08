/*
 * Checks a generated machine's planted-fault manifest, read through readPlanted, against the
 * machine itself. Each PlantedLine carries a section, key path, value name and registry view. The
 * tests check that the manifest covers the expected sections without duplicates, and that each
 * registry fault is visible in exactly the views it lists when read through the registry API while
 * the machine is open read-only. Section 12 lines are configuration file problems rather than
 * registry values. The last test rebuilds the content lists with buildDemoContent and checks that
 * referenced paths exist and missing ones do not.
 */
#include "DemoTestSupport.h"
#include "platform/machine/Machine.h"
#include "platform/win32/RegistryApi.h"

#include <gtest/gtest.h>
#include <set>
#include <tuple>

using namespace demo_test;
using lx::platform::Machine;
using lx::platform::MachineOptions;
using lx::platform::demo::buildDemoContent;
using lx::platform::demo::DemoOptions;

namespace {

class DemoManifest : public ::testing::TestWithParam<std::string> {
protected:
    // A failed ASSERT in SetUp ends the test before its body runs.
    void SetUp() override {
        const GeneratedMachine& m = generated(GetParam());
        ASSERT_TRUE(m.result.ok) << m.result.error;
        dir_ = m.dir;
        lines_ = readPlanted(dir_);
    }
    bool win64() const { return GetParam() == "win64"; }

    fs::path dir_;
    std::vector<PlantedLine> lines_;
};

// Splits a full key path at its root: "HKEY_LOCAL_MACHINE\Software\X" gives HKEY_LOCAL_MACHINE and
// rest "Software\X". The prefix includes the backslash, so a bare root name matches nothing. An
// unknown root returns nullptr and leaves rest unchanged.
HKEY rootOf(const std::string& keyPath, std::string& rest) {
    const std::pair<const char*, HKEY> roots[] = {{"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                                                  {"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                                                  {"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                                                  {"HKEY_USERS", HKEY_USERS}};
    for (const auto& [name, key] : roots) {
        const std::string prefix = std::string(name) + "\\";
        if (keyPath.rfind(prefix, 0) == 0) {
            rest = keyPath.substr(prefix.size());
            return key;
        }
    }
    return nullptr;
}

// Whether the value is there when the key is opened as the scanning process opens it.
bool valueInView(const std::string& keyPath, const std::string& valueName, int view) {
    std::string sub;
    HKEY root = rootOf(keyPath, sub);
    if (!root)
        return false;
    HKEY key = nullptr;
    // View 64 adds KEY_WOW64_64KEY; view 32 uses plain KEY_READ, the default view of the opening
    // process.
    const REGSAM sam = KEY_READ | (view == 64 ? KEY_WOW64_64KEY : 0);
    if (RegOpenKeyExA(root, sub.c_str(), 0, sam, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0, size = 0;
    // Passing no data buffer only asks whether the value exists; its type and size are filled in
    // but not used.
    const LONG rc = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// The key opens as one stored key in both views.
bool sharedKey(const std::string& keyPath) {
    std::string sub;
    HKEY root = rootOf(keyPath, sub);
    HKEY k32 = nullptr, k64 = nullptr;
    if (!root || RegOpenKeyExA(root, sub.c_str(), 0, KEY_READ, &k32) != ERROR_SUCCESS)
        return false;
    bool same = false;
    if (RegOpenKeyExA(root, sub.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &k64) == ERROR_SUCCESS) {
        same = RegIsSameKey(k32, k64);
        RegCloseKey(k64);
    }
    RegCloseKey(k32);
    return same;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) {
        // A trailing carriage return is dropped, so CRLF files split into the same lines as LF
        // files.
        if (!l.empty() && l.back() == '\r')
            l.pop_back();
        out.push_back(l);
    }
    return out;
}

} // namespace

TEST_P(DemoManifest, CoversEverySectionOfTheScanPageInValidViews) {
    std::set<int> sections;
    std::set<std::tuple<int, std::string, std::string, int>> seen;
    for (const auto& l : lines_) {
        sections.insert(l.section);
        EXPECT_TRUE(l.view == 32 || (l.view == 64 && win64())) << l.keyPath;
        EXPECT_TRUE(seen.insert({l.section, l.keyPath, l.valueName, l.view}).second)
            << "duplicate " << l.keyPath << " " << l.valueName;
        // In section 12, keyPath is an entry name rather than a registry path, so the HKEY_ prefix
        // check applies to every other section.
        if (l.section == 12) {
            EXPECT_EQ(l.view, 32) << "configuration problems carry no 64-bit view";
        } else {
            EXPECT_EQ(l.keyPath.rfind("HKEY_", 0), 0u) << l.keyPath;
        }
    }
    // Sections 4, 17 and 18 must have no entries on either architecture.
    EXPECT_EQ(sections, (std::set<int>{1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19}));
    // Faults that only one registry view shows must appear once per view that shows them.
    if (win64()) {
        std::set<int> viewsOfSection10;
        for (const auto& l : lines_)
            if (l.section == 10)
                viewsOfSection10.insert(l.view);
        EXPECT_EQ(viewsOfSection10, (std::set<int>{32, 64}));
    }
}

TEST_P(DemoManifest, EveryPlantedValueExistsExactlyInTheViewsListed) {
    std::string error;
    MachineOptions options;
    options.readOnly = true;
    auto machine = Machine::open(dir_, options, error);
    ASSERT_TRUE(machine) << error;

    // Each registry fault becomes the set of views the manifest lists for it; section 12 is
    // excluded because it is not in the registry.
    std::map<std::pair<std::string, std::string>, std::set<int>> views;
    for (const auto& l : lines_)
        if (l.section != 12)
            views[{l.keyPath, l.valueName}].insert(l.view);
    ASSERT_FALSE(views.empty());
    for (const auto& [where, listed] : views) {
        const auto& [keyPath, valueName] = where;
        for (int view : win64() ? std::vector<int>{32, 64} : std::vector<int>{32}) {
            // A key both views share is one key: its fault is listed once, under view 32.
            const bool seen = valueInView(keyPath, valueName, view);
            // A value seen in view 64 but not listed there is accepted only when the key is shared
            // by both views. In every other case visibility must match the listing exactly.
            if (view == 64 && listed.count(64) == 0 && seen)
                EXPECT_TRUE(sharedKey(keyPath)) << keyPath << " [" << valueName << "]";
            else
                EXPECT_EQ(seen, listed.count(view) == 1)
                    << keyPath << " [" << valueName << "] view " << view;
        }
    }
}

TEST_P(DemoManifest, ConfigurationFileProblemsNameAMissingPathOnTheirLine) {
    const std::vector<std::string> files = {"C:\\config.sys", "C:\\autoexec.bat",
                                            "C:\\windows\\win.ini", "C:\\windows\\system.ini"};
    int found = 0;
    for (const auto& l : lines_) {
        if (l.section != 12)
            continue;
        // For section 12, valueName holds the zero-based line index and keyPath the entry name;
        // the entry must match in at least one of the four files.
        const size_t index = std::stoul(l.valueName);
        bool matched = false;
        for (const auto& f : files) {
            auto text = lines(readFile(findOnDriveC(dir_, f)));
            // The scanner stops at the first empty line.
            size_t end = 0;
            // end counts the lines before the first empty one; an index at or beyond it lies where
            // the scanner never reads.
            while (end < text.size() && !text[end].empty())
                ++end;
            if (index >= end)
                continue;
            const std::string& line = text[index];
            const size_t eq = line.find(l.keyPath + "=");
            if (eq == std::string::npos)
                continue;
            // The entry name is the run of letters c to z just before "=".
            const size_t before = eq == 0 ? 0 : static_cast<unsigned char>(line[eq - 1]);
            EXPECT_FALSE((before >= 'c' && before <= 'z') || (before >= 'C' && before <= 'Z'))
                << line;
            // The text after "=" is the path; it must not exist on drive C.
            const std::string path = line.substr(eq + l.keyPath.size() + 1);
            EXPECT_TRUE(findOnDriveC(dir_, path).empty()) << path;
            matched = true;
        }
        EXPECT_TRUE(matched) << l.keyPath << " line " << l.valueName;
        ++found;
    }
    // Exactly four configuration file problems are planted.
    EXPECT_EQ(found, 4);
}

TEST_P(DemoManifest, ValidEntriesNameExistingFilesAndFaultsMissingOnes) {
    DemoOptions options;
    options.arch = GetParam();
    const auto content = buildDemoContent(options);
    ASSERT_GT(content.referenced.size(), 50u);
    for (const auto& path : content.referenced)
        EXPECT_FALSE(findOnDriveC(dir_, path).empty()) << "missing: " << path;
    ASSERT_GT(content.missing.size(), 20u);
    for (const auto& path : content.missing)
        EXPECT_TRUE(findOnDriveC(dir_, path).empty()) << "present: " << path;
    // On win64 a program in the system folder is also where the 32-bit process looks.
    if (!win64())
        return;
    for (const auto& path : content.referenced) {
        // "C:\WINDOWS\SYSTEM32\" is 20 characters, so substr(20) is the part after the system
        // folder, which must also exist under syswow64. The regular file test leaves folders out.
        const bool systemFile =
            lx::text::asciiUpper(path).rfind("C:\\WINDOWS\\SYSTEM32\\", 0) == 0 &&
            fs::is_regular_file(findOnDriveC(dir_, path));
        if (systemFile) {
            EXPECT_FALSE(findOnDriveC(dir_, "C:\\windows\\syswow64\\" + path.substr(20)).empty())
                << path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Arch, DemoManifest, ::testing::Values("win64", "win32"));
