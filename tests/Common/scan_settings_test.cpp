#include "Common/RegistryScanSettings.h"
#include "EngineFixture.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::Probe;
using test::TestRegistry;

TEST(RegistryScanSettings, ReadsTheOptionsValuesOfTheCurrentUser) {
    TestRegistry reg;
    const RegistryScanSettings settings;
    EXPECT_EQ(settings.ExcludeKeys(), ""); // no Options key at all
    EXPECT_EQ(settings.RegistryKeys(), "");

    reg.str(HKEY_CURRENT_USER, kOptionsKey, "ExcludeDrive", "E:\\");
    reg.str(HKEY_CURRENT_USER, kOptionsKey, "ExcludeKeys", "HKEY_CURRENT_USER\\Software\\A");
    reg.str(HKEY_CURRENT_USER, kOptionsKey, "ExcludeFolder", "\"C:\\Program Files\\B\"");
    reg.str(HKEY_CURRENT_USER, kOptionsKey, "RegistryKeys", "Junk", false, REG_EXPAND_SZ);
    EXPECT_EQ(settings.ExcludeDrive(), "E:\\");
    EXPECT_EQ(settings.ExcludeKeys(), "HKEY_CURRENT_USER\\Software\\A");
    EXPECT_EQ(settings.ExcludeFolder(), "\"C:\\Program Files\\B\"");
    EXPECT_EQ(settings.RegistryKeys(), "Junk");

    reg.dword(HKEY_CURRENT_USER, kOptionsKey, "ExcludeDrive", 1);
    EXPECT_EQ(settings.ExcludeDrive(), "");
}

TEST(RegistryScanSettings, ScannersReadTheirListsWhenCreated) {
    TestRegistry reg;
    reg.str(HKEY_CURRENT_USER, kOptionsKey, "ExcludeFolder", "\"C:\\Program Files\\B\",D:\\");
    reg.str(HKEY_CURRENT_USER, kOptionsKey, "RegistryKeys", "Junk Old");
    SetScanSettings(nullptr);
    const Probe probe;
    EXPECT_EQ(probe.ExclusionList(), (std::vector<std::string>{"C:\\Program Files\\B", "D:\\"}));
    EXPECT_EQ(probe.RegistryKeysList(), (std::vector<std::string>{"Junk", "Old"}));
    EXPECT_TRUE(probe.IsExcluded("c:\\program files\\b\\app.exe"));
}

TEST(ScanSettings, AnotherSourceCanStandInForTheRegistry) {
    TestRegistry reg;
    auto fake = std::make_shared<test::FakeSettings>();
    fake->keys = "HKEY_LOCAL_MACHINE\\SOFTWARE\\X";
    SetScanSettings(fake);
    const Probe probe;
    SetScanSettings(nullptr);
    EXPECT_TRUE(probe.IsExcluded("HKEY_LOCAL_MACHINE\\SOFTWARE\\X\\Y"));
    EXPECT_NE(dynamic_cast<const RegistryScanSettings*>(ScanSettings().get()), nullptr);
}

} // namespace
} // namespace lx::common
