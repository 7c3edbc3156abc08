#include "Common/scanners/other/DeviceDrivers.h"
#include "Common/scanners/other/FileExtensions.h"
#include "Common/scanners/other/FileSections.h"
#include "Common/scanners/other/FontLocation.h"
#include "Common/scanners/other/HelpRes.h"
#include "Common/scanners/other/HistoryList.h"
#include "Common/scanners/other/OtherScanners.h"
#include "Common/scanners/other/SoundAndAppEvents.h"
#include "OtherMachine.h"

#include <gtest/gtest.h>
#include <typeinfo>

namespace lx::common {
namespace {

using test::FakeSettings;
using test::OtherMachine;
using test::Recorder;

TEST(OtherScanners, EachSectionIdGetsItsScannerCreatedSuspended) {
    OtherMachine m;
    const std::pair<int, const std::type_info*> owned[] = {
        {5, &typeid(TNVLXFontLocation)},       {6, &typeid(TNVLXHelpRes)},
        {11, &typeid(TNVLXDeviceDrivers)},     {12, &typeid(TNVLXFileSections)},
        {13, &typeid(TNVLXFileExtensions)},    {14, &typeid(TNVLXHistoryList)},
        {16, &typeid(TNVLXSoundAndAppEvents)},
    };
    for (int id = -1; id <= 21; ++id) {
        const std::type_info* expected = nullptr;
        for (const auto& [ownedId, type] : owned)
            if (ownedId == id)
                expected = type;
        const auto scanner = CreateOtherScanner(id, FakeSettings{});
        EXPECT_EQ(IsOtherScannerSection(id), expected != nullptr) << id;
        if (!expected) {
            EXPECT_EQ(scanner, nullptr) << id;
            continue;
        }
        ASSERT_NE(scanner, nullptr) << id;
        EXPECT_EQ(typeid(*scanner), *expected) << id;
        EXPECT_FALSE(scanner->Started()) << id;
    }
}

TEST(OtherScanners, ExclusionsComeFromTheGivenSettings) {
    OtherMachine m;
    FakeSettings settings;
    settings.keys = "Fonts";
    const auto scanner = CreateOtherScanner(kSectionWindowsFonts, settings);
    ASSERT_NE(scanner, nullptr);
    EXPECT_EQ(scanner->ExclusionList(), (std::vector<std::string>{"Fonts"}));
}

// One missing file per section; each registry scanner starts its section in both passes and
// tells the page of each problem it appends.
TEST(OtherScanners, RegistryScannersStartTheirSectionAndNotifyEachProblem) {
    OtherMachine m;
    m.files.dir("windows/Fonts");
    auto& reg = m.registry;
    reg.str(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", "F",
            "gone.ttf");
    reg.str(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\Help", "gone.hlp", "C:\\Help");
    reg.str(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32\\d",
            "ImagePath", "C:\\gone.sys");
    reg.str(HKEY_CLASSES_ROOT, "t\\shell\\open\\command", "", "C:\\gone.exe");
    reg.str(HKEY_CURRENT_USER,
            "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\ComDlg32\\OpenSaveMRU", "a",
            "C:\\gone.txt");
    reg.str(HKEY_CURRENT_USER, "AppEvents\\Schemes\\Apps\\A\\E\\.Current", "s", "C:\\gone.wav");

    for (const int id : {5, 6, 11, 13, 14, 16}) {
        ScanProblems().Clear();
        Recorder page;
        ScopedNotifyTarget shown(page);
        test::RunToEnd(CreateOtherScanner(id, FakeSettings{}));
        ASSERT_EQ(ScanProblems().Count(), 1u) << id;
        EXPECT_EQ(ScanProblems().At(0)->SectionId, id);
        EXPECT_EQ(page.items, 1) << id;
        EXPECT_EQ(page.sections, 2) << id;
        EXPECT_EQ(page.finished, 1) << id;
        ASSERT_FALSE(page.progress.empty()) << id;
        EXPECT_EQ(page.progress.back(), 100) << id;
    }
}

} // namespace
} // namespace lx::common
