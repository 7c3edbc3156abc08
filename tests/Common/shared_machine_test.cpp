// The helpers that work on the machine: application folder and statistics file, backup folders,
// files in use, key trees, the restart request and the unnamed mutex.

#include "Common/SharedAppFolder.h"
#include "Common/SharedBackupFolder.h"
#include "Common/SharedKeyTree.h"
#include "Common/SharedSystem.h"
#include "Common/StatKeys.h"
#include "Common/WinMutex.h"
#include "platform/registry/TRegistry.h"
#include "platform/system/ShutdownState.h"
#include "platform/system/TestSystem.h"
#include "platform/win32/KernelApi.h"
#include "platform/win32/RegistryApi.h"
#include "platform/win32/SystemApi.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace lx::common {
namespace {

namespace fs = std::filesystem;
using platform::MachineArch;
using platform::test::TestSystem;

constexpr const char* kAppDir = "Program Files/Nordavin/Lumivex";

bool isDir(const fs::path& p) {
    return fs::is_directory(p);
}

TEST(ApplicationFolder, StatisticsFileLiesInTheMachinesApplicationFolder) {
    for (const auto arch : {MachineArch::Win32, MachineArch::Win64}) {
        TestSystem sys(arch);
        const std::string programFiles =
            arch == MachineArch::Win64 ? "Program Files (x86)" : "Program Files";
        EXPECT_EQ(ApplicationFolder(), "C:\\" + programFiles + "\\Nordavin\\Lumivex");
        EXPECT_EQ(StatFileWindowsPath(),
                  "C:\\" + text::asciiUpper(programFiles) + "\\NORDAVIN\\LUMIVEX\\LUMIVEX.INI");

        // Before the folder exists the path is known, but nothing can be written there.
        const fs::path app = sys.driveC() / programFiles / "Nordavin" / "Lumivex";
        StatFile missing = MachineStatFile();
        EXPECT_FALSE(missing.StatIncrement(FOUND_ERRORS_COUNT, 1));
        EXPECT_EQ(missing.StatReadInt(LUMIVEX_MAIN_SECTION, FOUND_ERRORS_COUNT, -1), -1);

        ASSERT_TRUE(EnsureApplicationFolder());
        EXPECT_TRUE(isDir(app));
        const StatFile stats = MachineStatFile();
        ASSERT_TRUE(stats.StatIncrement(FOUND_ERRORS_COUNT, 3));
        EXPECT_TRUE(fs::exists(app / "LUMIVEX.INI"));
        EXPECT_TRUE(fs::equivalent(stats.Path(), app / "LUMIVEX.INI"));
    }
}

TEST(ApplicationFolder, ExistingStatisticsFileIsFoundWhateverItsCase) {
    TestSystem sys;
    const auto existing = sys.file(std::string(kAppDir) + "/lumivex.ini",
                                   "[LUMIVEX_MAIN_SECTION]\r\nFIXED_ERRORS_COUNT=12\r\n");
    const StatFile stats = MachineStatFile();
    EXPECT_TRUE(fs::equivalent(stats.Path(), existing));
    EXPECT_EQ(stats.StatReadInt(LUMIVEX_MAIN_SECTION, FIXED_ERRORS_COUNT, 0), 12);
}

TEST(ApplicationFolder, NoMachineMeansNoPaths) {
    EXPECT_EQ(ModuleFileName(), "");
    EXPECT_EQ(StatFileWindowsPath(), "");
    EXPECT_EQ(MachineHostPath("C:\\x"), std::nullopt);
}

TEST(BackupFolders, MadeOneLevelAtATime) {
    const struct {
        const char* folder;            // the folder text given
        bool makeAppFolder;            // the application folder exists beforehand
        std::vector<std::string> made; // folders below drive_c afterwards
        std::vector<std::string> absent;
    } cases[] = {
        {"",
         true,
         {"Program Files/Nordavin/Lumivex/Backup/AllUsers",
          "Program Files/Nordavin/Lumivex/Backup/Bho",
          "Program Files/Nordavin/Lumivex/Backup/CurUser"},
         {}},
        {"", false, {}, {"Program Files/Nordavin"}},
        {"C:\\MyBackup", false, {"MyBackup/AllUsers", "MyBackup/Bho", "MyBackup/CurUser"}, {}},
        {"C:\\MyBackup\\", false, {"MyBackup/AllUsers", "MyBackup/Bho", "MyBackup/CurUser"}, {}},
        {"C:\\Data\\Backup", false, {}, {"Data"}},
    };
    for (const auto& c : cases) {
        TestSystem sys;
        if (c.makeAppFolder) {
            ASSERT_TRUE(EnsureApplicationFolder());
        }
        EnsureBackupFolders(c.folder);
        for (const auto& made : c.made)
            EXPECT_TRUE(isDir(sys.driveC() / made)) << c.folder << ": " << made;
        for (const auto& absent : c.absent)
            EXPECT_FALSE(fs::exists(sys.driveC() / absent)) << c.folder << ": " << absent;
    }
}

TEST(BackupFolders, GetBackupFolderFollowsTheSetting) {
    TestSystem sys;
    ASSERT_TRUE(EnsureApplicationFolder());
    EXPECT_EQ(GetBackupFolder(), "C:\\Program Files\\Nordavin\\Lumivex\\Backup");
    EXPECT_TRUE(isDir(sys.driveC() / kAppDir / "Backup" / "Bho"));

    sys.setString(HKEY_CURRENT_USER, "Software\\Nordavin\\Lumivex\\Options", "backup_folder",
                  "C:\\Saved");
    EXPECT_EQ(GetBackupFolder(), "C:\\Saved");
    EXPECT_TRUE(isDir(sys.driveC() / "Saved" / "CurUser"));

    // Stored with the wrong type: the registry's error, as the settings store gives it.
    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nordavin\\Lumivex\\Options", 0,
                            KEY_ALL_ACCESS, &h),
              ERROR_SUCCESS);
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueExA(h, "backup_folder", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                             sizeof one),
              ERROR_SUCCESS);
    RegCloseKey(h);
    EXPECT_THROW(GetBackupFolder(), platform::ERegistryException);
}

TEST(FileInUse, OnlyAFileThatOpensAloneIsFree) {
    TestSystem sys;
    sys.file("free.txt");
    sys.file("held.txt");
    const auto readOnly = sys.file("readonly.txt");
    fs::permissions(readOnly, fs::perms::owner_read);

    HANDLE held = CreateFileA("C:\\held.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const struct {
        const char* path;
        bool inUse;
    } cases[] = {
        {"C:\\free.txt", false},   {"C:\\held.txt", true}, {"C:\\readonly.txt", true},
        {"C:\\missing.txt", true}, {"C:\\", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileInUse(c.path), c.inUse) << c.path;
    CloseHandle(held);
    EXPECT_FALSE(FileInUse("C:\\held.txt"));
    // The probe leaves nothing open behind.
    HANDLE alone = CreateFileA("C:\\free.txt", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(alone, INVALID_HANDLE_VALUE);
    CloseHandle(alone);
}

class KeyTree : public ::testing::Test {
protected:
    void key(HKEY root, const std::string& path, REGSAM view = 0) {
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                                  &h, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(h);
    }
    bool exists(HKEY root, const std::string& path, REGSAM view = 0) {
        HKEY h = nullptr;
        if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ | view, &h) != ERROR_SUCCESS)
            return false;
        RegCloseKey(h);
        return true;
    }
};

TEST_F(KeyTree, DeletesTheKeyWithEverythingBelowIt) {
    TestSystem sys;
    key(HKEY_CURRENT_USER, "Software\\Vendor\\App\\Sub\\Deep");
    key(HKEY_CURRENT_USER, "Software\\Vendor\\App\\Other");
    key(HKEY_CURRENT_USER, "Software\\Vendor\\AppKeep");

    DeleteKeyTree("HKEY_CURRENT_USER\\Software\\Vendor\\App", false);
    EXPECT_FALSE(exists(HKEY_CURRENT_USER, "Software\\Vendor\\App"));
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, "Software\\Vendor\\AppKeep"));

    // Nothing for a root alone, an unknown root name or a missing key, and no error escapes.
    for (const char* path :
         {"HKEY_CURRENT_USER", "HKEY_CURRENT_USER\\", "HKCU\\Software\\Vendor",
          "hkey_current_user\\Software\\Vendor", "HKEY_CURRENT_USER\\Software\\Missing"})
        EXPECT_NO_THROW(DeleteKeyTree(path, false)) << path;
    EXPECT_TRUE(exists(HKEY_CURRENT_USER, "Software\\Vendor\\AppKeep"));
}

TEST_F(KeyTree, WorksInTheViewAsked) {
    TestSystem sys(MachineArch::Win64);
    key(HKEY_LOCAL_MACHINE, "Software\\Vendor\\App\\Sub", KEY_WOW64_64KEY);
    key(HKEY_LOCAL_MACHINE, "Software\\Vendor\\App\\Sub"); // the 32-bit view's own key
    ASSERT_TRUE(exists(HKEY_LOCAL_MACHINE, "Software\\Wow6432Node\\Vendor\\App", KEY_WOW64_64KEY));

    DeleteKeyTree("HKEY_LOCAL_MACHINE\\Software\\Vendor\\App", true);
    EXPECT_FALSE(exists(HKEY_LOCAL_MACHINE, "Software\\Vendor\\App", KEY_WOW64_64KEY));
    EXPECT_TRUE(exists(HKEY_LOCAL_MACHINE, "Software\\Vendor\\App\\Sub"));

    DeleteKeyTree("HKEY_LOCAL_MACHINE\\Software\\Vendor\\App", false);
    EXPECT_FALSE(exists(HKEY_LOCAL_MACHINE, "Software\\Vendor\\App"));
}

TEST(RestartAndWorkingSet, RestartIsAskedOfTheMachine) {
    TestSystem sys;
    platform::ShutdownState::clear();
    EXPECT_TRUE(TrimWorkingSet());
    EXPECT_FALSE(platform::ShutdownState::requested());
    EXPECT_TRUE(RebootWindows(kRebootForce));
    EXPECT_TRUE(platform::ShutdownState::requested());
    EXPECT_EQ(platform::ShutdownState::flags(), unsigned(EWX_REBOOT | EWX_FORCE));
    EXPECT_TRUE(fs::exists(platform::ShutdownState::markerFile(sys.root())));
    platform::ShutdownState::clear();
}

TEST(WinMutex, ExcludesOtherThreadsUntilReleased) {
    TNVLXWinMutex mutex;
    ASSERT_NE(mutex.Handle(), nullptr);
    EXPECT_EQ(mutex.TryAcquire(), WAIT_OBJECT_0);
    DWORD other = 0;
    bool otherReleased = true;
    std::thread([&] {
        other = mutex.TryAcquire();
        otherReleased = mutex.Release();
    }).join();
    EXPECT_EQ(other, WAIT_TIMEOUT);
    EXPECT_FALSE(otherReleased); // not its mutex to release
    EXPECT_TRUE(mutex.Release());
    EXPECT_FALSE(mutex.Release()); // no longer owned

    std::thread([&] {
        other = mutex.Acquire();
        mutex.Release();
    }).join();
    EXPECT_EQ(other, WAIT_OBJECT_0);

    mutex.Close();
    EXPECT_EQ(mutex.Handle(), nullptr);
    EXPECT_EQ(mutex.TryAcquire(), WAIT_FAILED);
    EXPECT_FALSE(mutex.Release());
}

} // namespace
} // namespace lx::common
