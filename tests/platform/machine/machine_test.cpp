/*
 * Exercises a machine folder through the ANSI Win32 registry calls, which reach the open machine
 * without a handle. Creation lays out a Wine-style prefix with system.reg and user.reg. Changes
 * reach disk after the flush delay or at RegFlushKey. A hive rewritten on disk is read again when
 * ours has no changes; otherwise it is left alone and the machine turns read-only. Each test gets
 * a fresh folder from SetUp, and open() fails the test on any error.
 */
#include "platform/machine/Machine.h"
#include "platform/system/ShutdownState.h"
#include "platform/win32/RegistryApi.h"
#include "platform/win32/SystemApi.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace lx::platform;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// The size includes the NUL, and the first failing code is returned, so tests can expect
// ERROR_ACCESS_DENIED from a read-only machine.
LONG setString(const char* path, const char* name, const std::string& data) {
    HKEY h = nullptr;
    LONG rc = RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              nullptr);
    if (rc != ERROR_SUCCESS)
        return rc;
    rc = RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>(data.size() + 1));
    RegCloseKey(h);
    return rc;
}

std::string getString(HKEY root, const char* path, const char* name) {
    // The buffer is zero-filled so std::string(buf) stops at a terminator. A failed open or query
    // returns a marker string, so tests compare text in every case.
    char buf[512] = {};
    DWORD size = sizeof buf, type = 0;
    HKEY h = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return "<no key>";
    LONG rc = RegQueryValueExA(h, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? std::string(buf) : "<no value>";
}

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("lumivex-machine-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(Machine::create(dir_, MachineArch::Win64, error)) << error;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::unique_ptr<Machine> open(MachineOptions options = {}) {
        std::string error;
        auto m = Machine::open(dir_, options, error);
        EXPECT_TRUE(m) << error;
        return m;
    }

    fs::path dir_;
};

TEST_F(MachineTest, CreatedMachineHasWineLayout) {
    EXPECT_TRUE(fs::is_symlink(dir_ / "dosdevices/c:"));
    EXPECT_EQ(fs::read_symlink(dir_ / "dosdevices/c:"), "../drive_c");
    EXPECT_FALSE(fs::exists(dir_ / "dosdevices/z:"));
    // rfind at position 0 checks that the file starts with the header.
    EXPECT_EQ(slurp(dir_ / "system.reg").rfind("WINE REGISTRY Version 2\n", 0), 0u);
    EXPECT_NE(slurp(dir_ / "system.reg").find("#arch=win64"), std::string::npos);
    EXPECT_NE(slurp(dir_ / "user.reg").find("S-1-5-21-0-0-0-1000"), std::string::npos);
    auto m = open();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->isWin64());
    EXPECT_TRUE(IsWow64());
    std::string error;
    // Creating over an existing machine is refused, and the error names the folder.
    EXPECT_FALSE(Machine::create(dir_, MachineArch::Win64, error));
    EXPECT_NE(error.find(dir_.string()), std::string::npos);
}

TEST_F(MachineTest, OpeningWithoutChangesLeavesFilesAlone) {
    std::string before = slurp(dir_ / "user.reg");
    auto stamp = fs::last_write_time(dir_ / "user.reg");
    {
        // The 10 ms delay passes while the machine is open, so a needless rewrite would show in
        // the content or the write time.
        auto m = open(MachineOptions{false, true, std::chrono::milliseconds(10)});
        EXPECT_EQ(getString(HKEY_CURRENT_USER, "Software", "x"), "<no key>");
    }
    EXPECT_EQ(slurp(dir_ / "user.reg"), before);
    EXPECT_EQ(fs::last_write_time(dir_ / "user.reg"), stamp);
}

TEST_F(MachineTest, ChangesAreWrittenSoonWithoutAFlush) {
    auto m = open(MachineOptions{false, true, std::chrono::milliseconds(50)});
    ASSERT_EQ(setString("Software\\Soon", "v", "written"), ERROR_SUCCESS);
    bool seen = false;
    // Polls for up to 100 × 50 ms = 5 s for the background write without any flush call.
    for (int i = 0; i < 100 && !seen; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seen = slurp(dir_ / "user.reg").find("\"v\"=\"written\"") != std::string::npos;
    }
    EXPECT_TRUE(seen);
    // Only the changed hive is written; system.reg gains nothing.
    EXPECT_EQ(slurp(dir_ / "system.reg").find("Soon"), std::string::npos);
}

TEST_F(MachineTest, RegFlushKeyWritesAtOnceAndReopenSeesIt) {
    {
        // With an hour's delay, only RegFlushKey can put the change on disk before the scope ends.
        auto m = open(MachineOptions{false, true, std::chrono::hours(1)});
        ASSERT_EQ(setString("Software\\Flushed", "v", "now"), ERROR_SUCCESS);
        EXPECT_EQ(slurp(dir_ / "user.reg").find("Flushed"), std::string::npos);
        ASSERT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
        EXPECT_NE(slurp(dir_ / "user.reg").find("Flushed"), std::string::npos);
    }
    auto m = open();
    EXPECT_EQ(getString(HKEY_CURRENT_USER, "Software\\Flushed", "v"), "now");
}

TEST_F(MachineTest, AHiveChangedOnDiskWhileOursHasChangesIsNeverOverwritten) {
    auto m = open(MachineOptions{false, true, std::chrono::hours(1)});
    ASSERT_EQ(setString("Software\\Ours", "v", "x"), ERROR_SUCCESS);
    std::string theirs = slurp(dir_ / "user.reg") + "\n[Software\\\\Theirs] 1700000000\n";
    // The pause gives the rewritten file a write time later than the one the machine read at open.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    spit(dir_ / "user.reg", theirs);
    EXPECT_FALSE(m->flush());
    EXPECT_EQ(slurp(dir_ / "user.reg"), theirs);
    EXPECT_TRUE(m->readOnly());
    // Once read-only, every further change is refused, not just the failed flush.
    EXPECT_EQ(setString("Software\\Later", "v", "x"), ERROR_ACCESS_DENIED);
    ASSERT_FALSE(m->messages().empty());
    EXPECT_NE(m->messages().back().find("changed on disk"), std::string::npos);
}

TEST_F(MachineTest, AHiveRewrittenOnDiskWhileOursIsUnchangedIsReadAgain) {
    MachineOptions options{false, true, std::chrono::hours(1)};
    options.reloadCheck = std::chrono::hours(1);
    auto m = open(options);
    std::string theirs =
        slurp(dir_ / "user.reg") + "\n[Software\\\\Theirs] 1700000000\n\"v\"=\"their value\"\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    spit(dir_ / "user.reg", theirs);
    ASSERT_EQ(setString("Software\\Ours", "v", "x"), ERROR_SUCCESS);
    // The reload happened before our change was applied, so both keys live in memory and both are
    // written by the flush.
    EXPECT_EQ(getString(HKEY_CURRENT_USER, "Software\\Theirs", "v"), "their value");
    EXPECT_TRUE(m->flush());
    EXPECT_FALSE(m->readOnly());
    const std::string file = slurp(dir_ / "user.reg");
    EXPECT_NE(file.find("[Software\\\\Theirs] 1700000000"), std::string::npos) << file;
    EXPECT_NE(file.find("[Software\\\\Ours]"), std::string::npos) << file;
}

TEST_F(MachineTest, BadFoldersAndHivesAreRefusedByName) {
    std::string error;
    EXPECT_FALSE(Machine::open(dir_ / "missing", {}, error));
    EXPECT_NE(error.find("missing"), std::string::npos);
    // An existing folder without hive files is refused as not a machine.
    EXPECT_FALSE(Machine::open(dir_ / "drive_c", {}, error));
    EXPECT_NE(error.find("not a machine"), std::string::npos);

    struct Case {
        const char* text;
        const char* where;
    } cases[] = {
        {"this is not a hive\n", "user.reg:1"},
        {"WINE REGISTRY Version 2\n;; All keys relative to "
         "REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n"
         "\n[Software] 1700000000\n\"a\"=\"unterminated\n",
         "user.reg:5"},
        {"WINE REGISTRY Version 2\n;; All keys relative to "
         "REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000\n"
         "\n[Software] 1700000000\n\"a\"=dword:zz\n",
         "user.reg:5"},
    };
    for (const Case& c : cases) {
        spit(dir_ / "user.reg", c.text);
        auto stamp = fs::last_write_time(dir_ / "user.reg");
        EXPECT_FALSE(Machine::open(dir_, {}, error)) << c.text;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
        // A refused open must not rewrite the bad file; its content and write time stay.
        EXPECT_EQ(slurp(dir_ / "user.reg"), c.text);
        EXPECT_EQ(fs::last_write_time(dir_ / "user.reg"), stamp);
    }
}

TEST_F(MachineTest, PrefixInUseByAWineServerOpensReadOnly) {
    // Stand in for a running server: a child process holds the lock of the server folder.
    struct stat st {};
    ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
    // The lock folder is named from the machine folder's device and inode in hex, for example
    // "server-803-1a2b".
    char serverDir[64];
    std::snprintf(serverDir, sizeof serverDir, "server-%llx-%llx",
                  static_cast<unsigned long long>(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::string tmpName = "lumivex-test-wine-" + std::to_string(::getpid());
    fs::path lockDir = fs::path("/tmp") / tmpName / serverDir;
    fs::create_directories(lockDir);
    // The wineserver file names the folder under /tmp where the lock folder was made, so the open
    // finds the child's lock there.
    spit(dir_ / "wineserver", tmpName);
    int ready[2];
    // The child writes one byte only after taking the lock, so the open below cannot run before
    // the lock is held.
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    if (child == 0) {
        int fd = ::open((lockDir / "lock").c_str(), O_RDWR | O_CREAT, 0600);
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        ::fcntl(fd, F_SETLK, &fl);
        (void)!::write(ready[1], "x", 1);
        ::sleep(30);
        ::_exit(0);
    }
    char c;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    {
        auto m = open();
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->readOnly());
        EXPECT_EQ(setString("Software\\X", "v", "x"), ERROR_ACCESS_DENIED);
        ASSERT_FALSE(m->messages().empty());
        EXPECT_NE(m->messages().front().find("Wine server"), std::string::npos);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // After the kill releases the lock and its folder is gone, the same machine folder opens
    // writable.
    fs::remove_all(fs::path("/tmp") / tmpName);
    auto m = open();
    EXPECT_FALSE(m->readOnly());
}

TEST_F(MachineTest, HiveListNamesTheUserHives) {
    auto m = open();
    std::string user = getString(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\hivelist",
                                 "\\REGISTRY\\USER\\S-1-5-21-0-0-0-1000");
    // The value must be a device path that names the user hive file.
    EXPECT_EQ(user.rfind("\\Device\\", 0), 0u) << user;
    EXPECT_NE(user.find("user.reg"), std::string::npos);
    // The volatile key never reaches a hive file.
    m->flush();
    EXPECT_EQ(slurp(dir_ / "system.reg").find("hivelist"), std::string::npos);
}

TEST_F(MachineTest, ReplacedKeyTakesTheNewContentAtTheNextOpen) {
    fs::path saved = dir_ / "drive_c/saved.hiv";
    fs::path old = dir_ / "drive_c/old.hiv";
    {
        auto m = open();
        ASSERT_EQ(setString("Software\\Before", "v", "old"), ERROR_SUCCESS);
        HKEY user = nullptr;
        // An empty path opens the root of HKEY_CURRENT_USER, so the save and the replacement cover
        // the whole user tree.
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "", 0, KEY_ALL_ACCESS, &user), ERROR_SUCCESS);
        // The saved file holds Before=old, taken before After is added.
        ASSERT_EQ(RegSaveKeyA(user, "C:\\saved.hiv", nullptr), ERROR_SUCCESS);
        ASSERT_TRUE(fs::exists(saved));
        ASSERT_EQ(setString("Software\\After", "v", "new"), ERROR_SUCCESS);
        ASSERT_EQ(RegReplaceKeyA(user, nullptr, "C:\\saved.hiv", "C:\\old.hiv"), ERROR_SUCCESS);
        RegCloseKey(user);
        // Until the restart the live content stays.
        EXPECT_EQ(getString(HKEY_CURRENT_USER, "Software\\After", "v"), "new");
    }
    {
        // Opening again without a restart changes nothing yet.
        auto m = open();
        EXPECT_EQ(getString(HKEY_CURRENT_USER, "Software\\After", "v"), "new");
        // Clearing the in-process state right after the restart request still leaves the
        // replacement to be applied, so the restart is kept in the folder itself.
        ASSERT_TRUE(ExitWindowsEx(EWX_REBOOT, 0));
        ShutdownState::clear();
    }
    {
        auto m = open();
        EXPECT_EQ(getString(HKEY_CURRENT_USER, "Software\\Before", "v"), "old");
        EXPECT_EQ(getString(HKEY_CURRENT_USER, "Software\\After", "v"), "<no key>");
        // The live content displaced at the swap, which includes After, is kept in old.hiv.
        EXPECT_TRUE(fs::exists(old));
    }
    auto m = open();
    EXPECT_EQ(getString(HKEY_CURRENT_USER, "Software\\After", "v"), "<no key>");
    // The swapped hive has reached user.reg itself, so a further open does not bring After back.
    EXPECT_EQ(slurp(dir_ / "user.reg").find("After"), std::string::npos);
}

} // namespace
