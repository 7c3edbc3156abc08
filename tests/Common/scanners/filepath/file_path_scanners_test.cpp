#include "Common/scanners/filepath/AddRemPrograms.h"
#include "Common/scanners/filepath/DeepRegScan.h"
#include "Common/scanners/filepath/FilePathScanners.h"
#include "Common/scanners/filepath/InvalidFilesPath.h"
#include "Common/scanners/filepath/LcidBypass.h"
#include "Common/scanners/filepath/RegistryIntegrity.h"
#include "Common/scanners/filepath/SharedPrograms.h"
#include "Common/scanners/filepath/SoftLocation.h"
#include "Common/scanners/filepath/StartupPrograms.h"
#include "Common/scanners/filepath/SystemSettingsErrors.h"
#include "Common/scanners/filepath/WindowsServices.h"
#include "ScanFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace lx::common {
namespace {

template <class T> bool is(const std::shared_ptr<TNVLXRegistryCommon>& s) {
    return dynamic_cast<T*>(s.get()) != nullptr;
}

TEST(FilePathScanners, BuildsTheScannerOfEachFilePathSectionSuspended) {
    test::TestRegistry registry;
    const std::pair<int, std::function<bool(const std::shared_ptr<TNVLXRegistryCommon>&)>> cases[] =
        {
            {1, is<TNVLXRegistryIntegrity>}, {2, is<TNVLXLcidBypass>},
            {3, is<TNVLXSoftLocation>},      {7, is<TNVLXSharedPrograms>},
            {8, is<TNVLXStartupPrograms>},   {9, is<TNVLXAddRemPrograms>},
            {10, is<TNVLXDeepRegScan>},      {15, is<TNVLXInvalidFilesPath>},
            {18, is<TNVLXWindowsServices>},  {19, is<TNVLXSystemSettingsErrors>},
        };
    for (const auto& [id, ofClass] : cases) {
        EXPECT_TRUE(IsFilePathSection(id)) << id;
        const auto scanner = CreateFilePathScanner(id);
        ASSERT_NE(scanner, nullptr) << id;
        EXPECT_TRUE(ofClass(scanner)) << id;
        EXPECT_FALSE(scanner->Started()) << id;
    }
    for (int id : {-1, 0, 4, 5, 6, 11, 12, 13, 14, 16, 17, 20, 21}) {
        EXPECT_FALSE(IsFilePathSection(id)) << id;
        EXPECT_EQ(CreateFilePathScanner(id), nullptr) << id;
    }
}

TEST(FilePathScanners, TakesTheExclusionsGiven) {
    test::TestRegistry registry;
    test::FakeSettings settings;
    settings.folder = R"(C:\Old,D:\Temp)";
    const auto scanner = CreateFilePathScanner(kSectionDeepRegistryScan, settings);
    ASSERT_NE(scanner, nullptr);
    EXPECT_TRUE(scanner->IsExcluded(R"(d:\temp\x.dat)"));
    EXPECT_FALSE(scanner->IsExcluded(R"(C:\New\x.dat)"));
}

} // namespace
} // namespace lx::common
