// The path shapes of PathShapes.h through the scanners that read start-up and uninstall
// commands: an entry naming an existing file is never reported, in either view.
#include "Common/PathShapes.h"
#include "Common/scanners/filepath/AddRemPrograms.h"
#include "Common/scanners/filepath/DeepRegScan.h"
#include "Common/scanners/filepath/StartupPrograms.h"
#include "ScanFixture.h"

#include <gtest/gtest.h>
#include <set>

namespace lx::common {
namespace {

constexpr const char* kRun = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The shape numbers whose value a scan reported ("Shape7").
std::set<int> shapesIn(const std::vector<std::string>& found) {
    std::set<int> out;
    for (const std::string& f : found) {
        const auto at = f.find("Shape");
        if (at != std::string::npos)
            out.insert(std::stoi(f.substr(at + 5)));
    }
    return out;
}

TEST(PathShapesScan, ExistingFilesAreNeverReportedMissingOnesAre) {
    test::TestRegistry registry(true);
    test::TestDrives drives(platform::MachineArch::Win64);
    test::AddShapeFiles(drives);
    std::set<int> missing, missingWithoutList;
    int i = 0;
    for (const test::Shape& s : test::kShapes) {
        const std::string name = "Shape" + std::to_string(i);
        const std::string text = s.text;
        const DWORD type = text.find('%') != std::string::npos ? REG_EXPAND_SZ : REG_SZ;
        // The user's Run key is one key in both views; the uninstall entry is a 64-bit one.
        registry.str(HKEY_CURRENT_USER, kRun, name, text, false, type);
        registry.str(HKEY_LOCAL_MACHINE, std::string(kUninstall) + "\\" + name, "UninstallString",
                     text, true, type);
        if (s.missing)
            missing.insert(i);
        if (s.missing && text.find(';') == std::string::npos)
            missingWithoutList.insert(i);
        ++i;
    }

    const auto startup = test::Scan<TNVLXStartupPrograms>(kSectionStartupPrograms);
    const auto uninstall = test::Scan<TNVLXAddRemPrograms>(kSectionAddRemovePrograms);
    const auto deep = test::Scan<TNVLXDeepRegScan>(kSectionDeepRegistryScan);
    // The deep scan leaves ";" lists alone; start-up narrows a list to its first program.
    EXPECT_EQ(shapesIn(startup), missing);
    EXPECT_EQ(shapesIn(uninstall), missing);
    EXPECT_EQ(shapesIn(deep), missingWithoutList);
    // The shared Run key's problems are listed once, under the default view; the uninstall
    // entries live in the 64-bit view only.
    for (const std::string& f : startup)
        EXPECT_EQ(f.find("[64]"), std::string::npos) << f;
    for (const std::string& f : uninstall)
        EXPECT_NE(f.find("[64]"), std::string::npos) << f;
}

} // namespace
} // namespace lx::common
