/*
 * Tests how the defrag engine turns the machine's registry hive list into the hives it works on,
 * and how device paths map back to drive letters. The fixture links drive Z: to the host's root,
 * so a device path on volume 2 can point at the hive files in the test folder. Entries outside the
 * kept machine and user hives are dropped silently, while a kept entry with a missing file or an
 * unmapped device goes into the skipped list with a reason.
 */
#include "DefragTestMachine.h"
#include "defrag/HiveList.h"

#include <algorithm>

namespace lx::defrag::test {
namespace {

// As the cases below show, volume 1 maps to C: and volume 2 maps to Z:.
constexpr const char* kC = "\\Device\\HarddiskVolume1";
constexpr const char* kZ = "\\Device\\HarddiskVolume2";

// The device path of a host file through drive Z: (the host's root).
std::string OnZ(const fs::path& host) {
    // For example /tmp/x becomes \Device\HarddiskVolume2\tmp\x.
    std::string path = host.string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return kZ + path;
}

TEST_F(DefragTest, TheMachinesHiveListNamesTheUserHivesWithTheirFiles) {
    Make();
    std::vector<TSkippedHive> skipped;
    const TArrayOfHiveInfo hives = BuildHiveList(&skipped);
    // The machine as made gives these two user hives, in this order, and nothing to skip.
    ASSERT_EQ(hives.size(), 2u);
    EXPECT_EQ(hives[0].name, "s-1-5-21-0-0-0-1000");
    EXPECT_EQ(hives[0].root, HKEY_USERS);
    // The expected file is the Z: device path with its volume prefix swapped for "Z:".
    EXPECT_EQ(hives[0].file, "Z:" + OnZ(dir_ / "user.reg").substr(std::string(kZ).size()));
    EXPECT_EQ(hives[1].name, ".default");
    EXPECT_TRUE(skipped.empty());
}

TEST_F(DefragTest, DevicePathsMapBackToTheDriveWhoseWholeVolumeTheyBeginWith) {
    Make();
    struct Case {
        std::string device;
        std::string dos;
    };
    const Case cases[] = {
        {std::string(kC) + "\\windows\\system32\\config\\SOFTWARE",
         "C:\\windows\\system32\\config\\SOFTWARE"},
        {std::string(kZ) + "\\tmp\\x", "Z:\\tmp\\x"},
        {kC, "C:"},
        // Volume 12 is not volume 1 with a "2" after it.
        {"\\Device\\HarddiskVolume12\\x", ""},
        {"\\Device\\LumivexMachine\\user.reg", ""},
        {"", ""},
    };
    // A bare volume maps to the drive alone, while an unknown device or an empty path gives an
    // empty string instead of an error.
    for (const Case& c : cases)
        EXPECT_EQ(DevicePathToDosPath(c.device), c.dos) << c.device;
}

// The hive list as a Windows machine has it, with entries the engine must leave out.
class HiveListEntries : public DefragTest,
                        public ::testing::WithParamInterface<platform::MachineArch> {};

TEST_P(HiveListEntries, OnlyMachineAndUserHivesWithAFileAreListed) {
    Make(GetParam());
    const bool win64 = GetParam() == platform::MachineArch::Win64;
    fs::create_directories(dir_ / "drive_c/windows/system32/config");
    std::ofstream(dir_ / "drive_c/windows/system32/config/SOFTWARE") << "hive";
    std::ofstream(dir_ / "drive_c/windows/system32/config/BCD-Template") << "hive";
    const std::string config = std::string(kC) + "\\windows\\system32\\config\\";
    // HARDWARE has no file, and BCD00000000, hardware2 and the WC silo are dropped without a
    // report even though their files exist; SAM's file was never written and S-1-5-19 sits on a
    // device no drive holds.
    SetHiveList({
        {"\\REGISTRY\\MACHINE\\HARDWARE", ""},
        {"\\REGISTRY\\MACHINE\\BCD00000000", config + "BCD-Template"},
        {"\\REGISTRY\\MACHINE\\hardware2", config + "SOFTWARE"},
        {"\\REGISTRY\\MACHINE\\SOFTWARE", config + "SOFTWARE"},
        {"\\REGISTRY\\WC\\Silo1", config + "SOFTWARE"},
        {"\\REGISTRY\\MACHINE\\SAM", config + "SAM"},
        {"\\REGISTRY\\USER\\S-1-5-21-0-0-0-1000", OnZ(dir_ / "user.reg")},
        {"\\REGISTRY\\USER\\S-1-5-19", "\\Device\\LumivexMachine\\ntuser.dat"},
    });
    std::vector<TSkippedHive> skipped;
    const TArrayOfHiveInfo hives = BuildHiveList(&skipped);
    // Two of the eight entries survive, in the order the list gives them.
    ASSERT_EQ(hives.size(), 2u);
    EXPECT_EQ(hives[0].name, "software");
    EXPECT_EQ(hives[0].root, HKEY_LOCAL_MACHINE);
    // A 32-bit process on 64-bit Windows reaches the real system folder through Sysnative.
    EXPECT_EQ(hives[0].file, win64 ? "C:\\windows\\Sysnative\\config\\SOFTWARE"
                                   : "C:\\windows\\system32\\config\\SOFTWARE");
    EXPECT_EQ(hives[1].name, "s-1-5-21-0-0-0-1000");
    EXPECT_EQ(hives[1].root, HKEY_USERS);
    // The missing file and the unmapped device are named; the rest is left out by design.
    ASSERT_EQ(skipped.size(), 2u);
    // Skipped entries keep the list's order too.
    EXPECT_EQ(skipped[0].entry, "\\REGISTRY\\MACHINE\\SAM");
    EXPECT_NE(skipped[0].reason.find("does not exist"), std::string::npos);
    EXPECT_EQ(skipped[1].entry, "\\REGISTRY\\USER\\S-1-5-19");
    EXPECT_EQ(skipped[1].reason, "no drive holds \\Device\\LumivexMachine\\ntuser.dat");
}

INSTANTIATE_TEST_SUITE_P(Arch, HiveListEntries,
                         ::testing::Values(platform::MachineArch::Win64,
                                           platform::MachineArch::Win32),
                         [](const auto& info) {
                             // These names become part of the test name, which SetUp turns into a
                             // folder name after replacing its '/'.
                             return info.param == platform::MachineArch::Win64 ? "win64" : "win32";
                         });

TEST_F(DefragTest, AMissingHiveListKeyIsTheListError) {
    Make();
    // Without this key there is no list to read, so BuildHiveList throws instead of returning an
    // empty list.
    ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\hivelist"),
              ERROR_SUCCESS);
    try {
        BuildHiveList();
        // Reached only if no exception was thrown.
        FAIL() << "no error";
    } catch (const EHiveListError& e) {
        EXPECT_STREQ(e.what(), "Could not read registry hive list");
    }
}

} // namespace
} // namespace lx::defrag::test
