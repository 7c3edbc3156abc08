#include "Common/scanners/other/DeviceDrivers.h"
#include "OtherMachine.h"

#include <gtest/gtest.h>

namespace lx::common {
namespace {

using test::FakeSettings;
using test::Found;
using test::OtherMachine;
using V = std::vector<Found>;

const std::string kDrivers = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32";
const std::string kD = "HKEY_LOCAL_MACHINE\\" + kDrivers;

V scanDrivers(const FakeSettings& settings = {}) {
    return test::Scan(kSectionDeviceDrivers, [&] {
        return TNVLXRegistryCommon::Create<TNVLXDeviceDrivers>(true, settings);
    });
}

TEST(DeviceDrivers, OnlyImagePathValuesAreTestedAsDriverFiles) {
    OtherMachine m;
    m.files.file("windows/system32/drivers/ok.sys");
    m.files.file("drv/ok.sys");
    // Present below C:\ but not below the Windows folder.
    m.files.file("System32/rootonly.sys");
    // Present relative to the current folder (C:\) and not prefixed: no "System" in it.
    m.files.file("drivers/here.sys");
    auto& reg = m.registry;
    const struct {
        const char* sub;
        const char* name;
        const char* data;
        bool reported;
    } cases[] = {
        // Other value names are never examined.
        {"", "msacm.gone", "gone.acm", false},
        {"a", "imagepath", "C:\\gone.sys", false},
        {"b", "ImagePath", "C:\\drv\\ok.sys", false},
        {"c", "ImagePath", "C:\\drv\\gone.sys", true},
        // Relative to the Windows folder when it names the system folder.
        {"d", "ImagePath", "system32\\drivers\\ok.sys", false},
        {"e", "ImagePath", "System32\\drivers\\gone.sys", true},
        {"f", "ImagePath", "System32\\rootonly.sys", true},
        {"g", "ImagePath", "drivers\\here.sys", false},
        // Expanded texts are not prefixed.
        {"h", "ImagePath", "%SystemRoot%\\system32\\drivers\\ok.sys", false},
        {"i", "ImagePath", "%SystemRoot%\\system32\\drivers\\gone.sys", true},
        // Switches, a "-" anywhere and kernel-style paths are never tested.
        {"j", "ImagePath", "C:\\drv\\gone.sys /s", false},
        {"k", "ImagePath", "C:\\drv\\gone-2.sys", false},
        {"l", "ImagePath", "\\SystemRoot\\System32\\gone.sys", false},
        {"m", "ImagePath", "\\??\\C:\\gone.sys", false},
        // Caret cut.
        {"n", "ImagePath", "C:\\drv\\ok.sys^1", false},
        // Any depth below Drivers32.
        {"o\\p\\q", "ImagePath", "C:\\drv\\deep.sys", true},
    };
    V expected;
    for (const auto& c : cases) {
        const std::string key = *c.sub ? kDrivers + "\\" + c.sub : kDrivers;
        reg.str(HKEY_LOCAL_MACHINE, key, c.name, c.data);
        if (c.reported)
            expected.push_back({"HKEY_LOCAL_MACHINE\\" + key, c.name, c.data});
    }
    EXPECT_EQ(scanDrivers(), expected);
}

TEST(DeviceDrivers, ExcludedKeysAreNotReportedAndBothViewsAreWalked) {
    OtherMachine m(true);
    auto& reg = m.registry;
    reg.str(HKEY_LOCAL_MACHINE, kDrivers + "\\x86", "ImagePath", "C:\\gone32.sys");
    reg.str(HKEY_LOCAL_MACHINE, kDrivers + "\\x64", "ImagePath", "C:\\gone64.sys", true);
    reg.str(HKEY_LOCAL_MACHINE, kDrivers + "\\Skip", "ImagePath", "C:\\skipped.sys", true);
    FakeSettings settings;
    settings.keys = "drivers32\\skip";
    EXPECT_EQ(scanDrivers(settings), (V{
                                         {kD + "\\x86", "ImagePath", "C:\\gone32.sys", false},
                                         {kD + "\\x64", "ImagePath", "C:\\gone64.sys", true},
                                     }));
}

} // namespace
} // namespace lx::common
