// Pending hive replacements at the first open after a restart, including a process killed
// between the steps of applying one.

#include "platform/hive/HiveText.h"
#include "platform/machine/Machine.h"
#include "platform/system/ShutdownState.h"
#include "platform/text/Encoding.h"
#include "platform/win32/RegistryApi.h"
#include "platform/win32/SystemApi.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace lx::platform;

namespace {

// Subkey of HKEY_USERS holding the tree that SetUserString writes through HKEY_CURRENT_USER. SetUp
// opens it to get a handle for RegSaveKeyA and RegReplaceKeyA.
constexpr const char* kUserKey = "S-1-5-21-0-0-0-1000";

// The size passed includes the terminating NUL, so "new" is stored as 4 bytes. A failed ASSERT
// returns only from this helper, but it still marks the running test as failed.
void SetUserString(const char* path, const char* name, const std::string& data) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>(data.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(h);
}

// Which of the two contents a hive tree holds: "new", "old", or "mixed"/"broken".
std::string ContentOf(const RegKey& hive) {
    // A missing Software or Software\App key gives "broken", so a truncated or emptied tree is
    // never mistaken for either content.
    const RegKey* app = nullptr;
    if (const RegKey* software = hive.findSubKey("Software"))
        app = software->findSubKey("App");
    if (!app)
        return "broken";
    const std::optional<RegValue> v = app->findValue("v");
    const bool onlyNew = app->findSubKey("OnlyInNew") != nullptr;
    const bool onlyOld = app->findSubKey("OnlyInOld") != nullptr;
    // Builds the form a loaded value is compared against: the text in UTF-16 bytes followed by a
    // NUL unit, so "new" is compared as 4 UTF-16 units.
    auto stored = [](const char* text) {
        std::u16string w = lx::text::utf8ToUtf16(text);
        w.push_back(u'\0');
        return lx::text::utf16ToBytes(w);
    };
    // A missing value gives "" and an unknown one gives "?"; both fall through to "mixed" below.
    const std::string value = !v                           ? ""
                              : v->data() == stored("new") ? "new"
                              : v->data() == stored("old") ? "old"
                                                           : "?";
    // The value and both marker subkeys must agree. For example, v="new" with OnlyInNew and
    // OnlyInOld both present gives "mixed", which exposes a hive merged from the two contents.
    if (value == "new" && onlyNew && !onlyOld)
        return "new";
    if (value == "old" && onlyOld && !onlyNew)
        return "old";
    return "mixed";
}

// Reads a hive file from disk into a fresh tree, so each check sees what a later open would load
// rather than the machine's memory.
std::string FileContent(const fs::path& file) {
    RegKey tree("hive");
    // A file that does not parse yields "unloadable" rather than a test failure, so an EXPECT_EQ
    // shows which state the file was in.
    if (!loadHiveFile(file, tree).ok)
        return "unloadable";
    return ContentOf(tree);
}

class HiveReplacement : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs and the two tests in separate folders.
        // remove_all drops anything left by an earlier run.
        dir_ = fs::temp_directory_path() /
               ("lumivex-replace-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(Machine::create(dir_, MachineArch::Win64, error)) << error;
        // Resets the process-wide shutdown state so a restart requested earlier in this process
        // does not reach this open.
        ShutdownState::clear();
        auto machine = Machine::open(dir_, {}, error);
        ASSERT_TRUE(machine) << error;
        // The new content is saved first; the live hive then moves on to the old content.
        SetUserString("Software\\App", "v", "new");
        SetUserString("Software\\App\\OnlyInNew", "x", "1");
        HKEY user = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_USERS, kUserKey, 0, KEY_READ, &user), ERROR_SUCCESS);
        // "C:\\newhive" maps to drive_c/newhive. It captures v="new" with OnlyInNew, before the
        // live tree is changed to the old content below.
        ASSERT_EQ(RegSaveKeyA(user, "C:\\newhive", nullptr), ERROR_SUCCESS);
        ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\App\\OnlyInNew"), ERROR_SUCCESS);
        SetUserString("Software\\App", "v", "old");
        SetUserString("Software\\App\\OnlyInOld", "x", "1");
        // Only records the replacement: the new content comes from newhive, and the current
        // content is to be kept in oldhive. Nothing is swapped until an open after a restart.
        ASSERT_EQ(RegReplaceKeyA(user, nullptr, "C:\\newhive", "C:\\oldhive"), ERROR_SUCCESS);
        RegCloseKey(user);
        // The restart request and the flush leave the pending replacement and the restart on disk
        // for the next open in each test.
        ASSERT_TRUE(ExitWindowsEx(EWX_REBOOT, 0));
        ASSERT_TRUE(machine->flush());
        machine.reset();
        // Shows that user.reg still holds the old content, so any "new" seen later comes from
        // applying the replacement.
        ASSERT_EQ(FileContent(dir_ / "user.reg"), "old");
    }
    void TearDown() override {
        ShutdownState::clear();
        fs::remove_all(dir_);
    }

    fs::path dir_;
};

TEST_F(HiveReplacement, TheNextOpenSwapsTheHiveAndKeepsTheOldContentInTheOldFile) {
    std::string error;
    auto machine = Machine::open(dir_, {}, error);
    ASSERT_TRUE(machine) << error;
    // No messages means the replacement was applied without any complaint or fallback.
    EXPECT_EQ(machine->messages(), std::vector<std::string>{});
    // On disk at once, not only in memory.
    EXPECT_EQ(FileContent(dir_ / "user.reg"), "new");
    EXPECT_EQ(FileContent(dir_ / "drive_c/oldhive"), "old");
    // The pending list and the shutdown marker are both consumed, so a further open will not apply
    // the replacement a second time.
    EXPECT_TRUE(machine->registry().pendingReplacements().empty());
    EXPECT_FALSE(fs::exists(ShutdownState::markerFile(dir_)));
}

// A process killed between the steps of applying the replacement leaves a whole hive, old or
// new; the next open finishes the work without losing the old content.
TEST_F(HiveReplacement, AKillBetweenTheStepsLeavesAWholeHiveAndTheNextOpenFinishes) {
    // The prepared folder is kept as a template, so every case starts from the same pending
    // replacement.
    const fs::path original = dir_.string() + "-original";
    fs::remove_all(original);
    // copy_symlinks copies dosdevices/c: as a link. Without it, the link would be followed and
    // drive_c copied a second time into dosdevices.
    fs::copy(dir_, original, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    struct Case {
        const char* step;
        const char* hiveAfterKill;
    };
    // Each step is a name passed to the replacementStep callback. Before "hive written" user.reg
    // still holds the old content; from then on it holds the new content.
    const Case cases[] = {{"old saved", "old"}, {"hive written", "new"}, {"entry done", "new"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        fs::remove_all(dir_);
        fs::copy(original, dir_, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        // The kill happens in a forked child so that SIGKILL ends only that process and not the
        // test runner.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            MachineOptions options;
            options.makeCurrent = false;
            const std::string step = c.step;
            // SIGKILL cannot be caught, so the child stops at the named step with no destructor or
            // flush running. If the step is never reached, the child exits with 0 or 3 and fails
            // the check below.
            options.replacementStep = [step](std::string_view at) {
                if (at == step)
                    ::raise(SIGKILL);
            };
            std::string error;
            auto machine = Machine::open(dir_, options, error);
            ::_exit(machine ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Proves the child really died at the step rather than finishing or failing to open.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        // At every step user.reg is a whole hive and oldhive already holds the old content, so no
        // kill point loses it.
        EXPECT_EQ(FileContent(dir_ / "user.reg"), c.hiveAfterKill);
        EXPECT_EQ(FileContent(dir_ / "drive_c/oldhive"), "old");

        // A normal open in this process must complete the interrupted replacement quietly and
        // consume the marker.
        std::string error;
        auto machine = Machine::open(dir_, {}, error);
        ASSERT_TRUE(machine) << error;
        EXPECT_EQ(machine->messages(), std::vector<std::string>{});
        machine.reset();
        EXPECT_EQ(FileContent(dir_ / "user.reg"), "new");
        EXPECT_EQ(FileContent(dir_ / "drive_c/oldhive"), "old");
        EXPECT_FALSE(fs::exists(ShutdownState::markerFile(dir_)));
    }
    fs::remove_all(original);
}

} // namespace
