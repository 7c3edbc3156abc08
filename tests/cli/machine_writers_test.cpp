// Several writers on one machine, interrupted writes and writes that cannot happen: what the
// command line reports must be what is on disk.

#include "../platform/machine/FakeWineServer.h"
#include "CliMachineTest.h"
#include "cli/Cli.h"
#include "cli/ConsolePrompts.h"
#include "platform/demo/DemoMachine.h"
#include "platform/hive/HiveSaveHook.h"
#include "platform/machine/Machine.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using lx::platform::Machine;
using lx::platform::MachineArch;

namespace {

using lx::cli::test::CliMachineTest;
using lx::cli::test::Outcome;

class MachineWriters : public CliMachineTest {
protected:
    // Clears the save hook so a failing hook set by one test cannot reach the next, then gives the
    // owner full access to the folder again before removing it; a test may have changed
    // permissions in it. The error code keeps a missing folder from throwing.
    void TearDown() override {
        lx::platform::setHiveSaveHook({});
        std::error_code ec;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir_);
    }

    // Runs `body` in `count` child processes at once; returns their exit codes.
    std::vector<int> inChildren(int count, const std::function<int(int child)>& body) {
        std::vector<pid_t> pids;
        int go[2];
        EXPECT_EQ(::pipe(go), 0);
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            // In the child: its own copy of the write end has to be closed, because end of file
            // reaches a reader only once every write end is closed.
            if (pid == 0) {
                ::close(go[1]);
                char c;
                (void)!::read(go[0], &c, 1); // all start together
                ::_exit(body(i));
            }
            pids.push_back(pid);
        }
        ::close(go[0]);
        ::close(go[1]); // end of file releases every child
        // Collects codes in fork order, so codes[i] belongs to child i whatever order the children
        // finish in.
        std::vector<int> codes;
        for (pid_t pid : pids) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            // A child killed by a signal is reported as 128 plus the signal number, for example
            // 137 for signal 9, so it can never read as a clean 0.
            codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
        return codes;
    }

    // The exit code is ignored; callers search the printed text, and a missing key simply fails
    // that search.
    std::string queryOut(const std::string& key) { return run({"reg", "query", key}).out; }
};

// Each child adds 15 names to the same key, p0-0 to p0-14 and p1-0 to p1-14, which makes 30
// distinct values. An update lost between two concurrent writers of the hive shows up as a missing
// name.
TEST_F(MachineWriters, TwoProcessesAddingToOneHiveKeepEveryAcknowledgedValue) {
    constexpr int kAdds = 15;
    const std::vector<int> codes = inChildren(2, [this](int child) {
        int failed = 0;
        for (int i = 0; i < kAdds; ++i) {
            const std::string name = "p" + std::to_string(child) + "-" + std::to_string(i);
            const Outcome r =
                run({"reg", "add", "HKCU\\Software\\Race", "/v", name, "/d", "x", "/f"});
            // A command counts as failed when its exit code is non-zero or the success text is
            // absent; the bool adds 0 or 1.
            failed += r.rc != 0 || r.out.find("completed successfully") == std::string::npos;
        }
        return failed;
    });
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
    const std::string listed = queryOut("HKCU\\Software\\Race");
    for (int child = 0; child < 2; ++child)
        for (int i = 0; i < kAdds; ++i) {
            const std::string name = "p" + std::to_string(child) + "-" + std::to_string(i);
            // Matches the query line layout: four spaces, the name, four spaces, then the type.
            EXPECT_NE(listed.find("    " + name + "    REG_SZ"), std::string::npos) << name;
        }
}

// Two children each create 4 restore points at the same time. The list must then show 8 distinct
// sequence numbers and 8 distinct descriptions.
TEST_F(MachineWriters, TwoProcessesMakingRestorePointsLoseNone) {
    constexpr int kPoints = 4;
    const std::vector<int> codes = inChildren(2, [this](int child) {
        int failed = 0;
        for (int i = 0; i < kPoints; ++i)
            failed += run({"restore-point", "create",
                           "point " + std::to_string(child) + "-" + std::to_string(i)})
                          .rc != 0;
        return failed;
    });
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
    std::istringstream list(run({"restore-point", "list"}).out);
    std::set<std::string> sequences, descriptions;
    for (std::string line; std::getline(list, line);) {
        // The sequence is the text before the first tab and the description is the text after the
        // last tab. A line with no tab yields the whole line for both, because rfind returns npos
        // and npos plus one wraps to 0.
        sequences.insert(line.substr(0, line.find('\t')));
        descriptions.insert(line.substr(line.rfind('\t') + 1));
    }
    // The sets collapse duplicates, so two points that were given one number, or that overwrote
    // each other, would make the count fall below 8.
    EXPECT_EQ(sequences.size(), 2u * kPoints);
    EXPECT_EQ(descriptions.size(), 2u * kPoints);
    // Each point is whole: a hive copy for every hive file.
    for (const std::string& seq : sequences)
        EXPECT_TRUE(fs::exists(dir_ / ".lumivex/restore" / seq / "user.reg")) << seq;
}

// The first half makes every hive save fail. The second half reads the hive file right after the
// command returns, so a success message can only have come after the data was on disk.
TEST_F(MachineWriters, SuccessIsPrintedOnlyForAChangeOnDisk) {
    // The hive cannot be written: no success, a non-zero exit, and the reason.
    lx::platform::setHiveSaveHook(
        [](lx::platform::HiveSaveStep, const fs::path&) { return false; });
    // The hook returns false for every save step and path, so no hive can be written during this
    // add.
    const Outcome failed = run({"reg", "add", "HKCU\\Software\\Lost", "/v", "a", "/d", "b", "/f"});
    EXPECT_NE(failed.rc, 0);
    EXPECT_EQ(failed.out.find("completed successfully"), std::string::npos) << failed.out;
    EXPECT_NE(failed.err.find("could not be written"), std::string::npos) << failed.err;

    // When success is printed the value is already in the hive file, before the process ends.
    std::string fileAtSuccess;
    // An empty function removes the hook, and saving works normally again.
    lx::platform::setHiveSaveHook({});
    const Outcome ok = run({"reg", "add", "HKCU\\Software\\Kept", "/v", "a", "/d", "b", "/f"});
    ASSERT_EQ(ok.rc, 0) << ok.err;
    std::ifstream in(dir_ / "user.reg");
    fileAtSuccess.assign(std::istreambuf_iterator<char>(in), {});
    // The hive file writes key names with doubled backslashes, hence four backslashes in the
    // literal.
    EXPECT_NE(fileAtSuccess.find("[Software\\\\Kept]"), std::string::npos);
}

// The child opens the machine holding the write lock without making it current. It reports 'y' or
// 'n' through the pipe, holds the lock for 300 ms, and releases it when it exits.
TEST_F(MachineWriters, ALockHeldByAnotherProcessMakesAChangeWaitNotFail) {
    // A child holds the machine's write lock for a moment, as a command that changes it does.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        lx::platform::MachineOptions options;
        options.holdWriteLock = true;
        options.makeCurrent = false;
        std::string error;
        auto held = Machine::open(dir_, options, error);
        (void)!::write(ready[1], held ? "y" : "n", 1);
        ::usleep(300 * 1000);
        ::_exit(0);
    }
    char c = 0;
    // Waiting for the byte guarantees the lock is held before the add starts; otherwise the add
    // could win the race and the timing check would mean nothing.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    const auto start = std::chrono::steady_clock::now();
    const Outcome r = run({"reg", "add", "HKCU\\Software\\After", "/v", "a", "/d", "b", "/f"});
    const auto waited = std::chrono::steady_clock::now() - start;
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(r.rc, 0) << r.err;
    // Only half of the 300 ms hold is required, leaving slack for the time the child spent between
    // signalling and the add starting.
    EXPECT_GE(waited, std::chrono::milliseconds(150));
    EXPECT_NE(queryOut("HKCU\\Software\\After").find("    a    REG_SZ    b"), std::string::npos);
}

// The inner scope destroys the first fake server before the second is made. With the first one
// running, a plain add is refused with a message naming the Wine server. The second is built with
// 400 ms; the add with --wait-for-wine must print "waiting", take at least 300 ms and then
// succeed.
TEST_F(MachineWriters, WaitForWineWaitsUntilThePrefixIsFreeThenChangesIt) {
    {
        lx::test::FakeWineServer wine(dir_);
        const Outcome refused =
            run({"reg", "add", "HKCU\\Software\\Busy", "/v", "a", "/d", "b", "/f"});
        EXPECT_NE(refused.rc, 0);
        EXPECT_NE(refused.err.find("Wine server"), std::string::npos) << refused.err;
    }
    lx::test::FakeWineServer wine(dir_, std::chrono::milliseconds(400));
    const auto start = std::chrono::steady_clock::now();
    const Outcome r =
        run({"--wait-for-wine", "reg", "add", "HKCU\\Software\\Free", "/v", "a", "/d", "b", "/f"});
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.err.find("waiting"), std::string::npos) << r.err;
    EXPECT_NE(queryOut("HKCU\\Software\\Free").find("    a    REG_SZ    b"), std::string::npos);
}

// The appended section gives ControlSet001 a Svc key with a Start value. The query through
// CurrentControlSet then proves the link resolves to ControlSet001.
TEST_F(MachineWriters, DeletingAKeyNeverFollowsALinkAndIsWholeOrNothing) {
    // ControlSet001 with content; CurrentControlSet links to it once the machine opens.
    std::ofstream(dir_ / "system.reg", std::ios::app)
        << "\n[System\\\\ControlSet001\\\\Services\\\\Svc] 1700000000\n\"Start\"=dword:00000002\n";
    ASSERT_NE(queryOut("HKLM\\System\\CurrentControlSet\\Services\\Svc").find("Start"),
              std::string::npos);

    // The link alone goes; its target stays.
    Outcome r = run({"reg", "delete", "HKLM\\System\\CurrentControlSet", "/f"});
    // Deleting CurrentControlSet removes only the link; the Svc key is still reachable through
    // ControlSet001 afterwards.
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(queryOut("HKLM\\System\\ControlSet001\\Services\\Svc").find("Start"),
              std::string::npos);

    // The whole tree goes, link and target, and the command says so.
    r = run({"reg", "delete", "HKLM\\System", "/f"});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("completed successfully"), std::string::npos);
    // After the whole System tree is deleted, the former link target no longer exists either.
    EXPECT_NE(run({"reg", "query", "HKLM\\System\\ControlSet001"}).rc, 0);

    // A key that may not be deleted deep inside: nothing at all is deleted.
    ASSERT_EQ(run({"reg", "add", "HKCU\\Software\\Tree\\A", "/v", "a", "/d", "1", "/f"}).rc, 0);
    ASSERT_EQ(run({"reg", "add", "HKCU\\Software\\Tree\\B\\Locked", "/f"}).rc, 0);
    {
        std::ifstream in(dir_ / "user.reg");
        std::string text(std::istreambuf_iterator<char>(in), {});
        const std::string line = "[Software\\\\Tree\\\\B\\\\Locked]";
        const std::size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos);
        // Inserts an access line just after the Locked key's header line; find('\n', at) + 1 is
        // the start of the line that follows the header. This marks the key the comment above
        // calls one that may not be deleted.
        text.insert(text.find('\n', at) + 1, "#access=0x20019\n");
        std::ofstream(dir_ / "user.reg", std::ios::trunc) << text;
    }
    r = run({"reg", "delete", "HKCU\\Software\\Tree", "/f"});
    EXPECT_NE(r.rc, 0);
    // The sibling key A keeps its value, so the refused delete of Tree removed nothing at all.
    EXPECT_NE(queryOut("HKCU\\Software\\Tree\\A").find("    a    REG_SZ    1"), std::string::npos);
}

// HKU as a root has no hive file behind it. Both a direct add and an import of a value under
// HKEY_USERS must fail without printing success.
TEST_F(MachineWriters, ValuesWithNoHiveToHoldThemAreRefused) {
    Outcome r = run({"reg", "add", "HKU", "/v", "a", "/d", "b", "/f"});
    EXPECT_NE(r.rc, 0);
    EXPECT_EQ(r.out.find("completed successfully"), std::string::npos);

    const fs::path file = dir_ / "users.reg";
    std::ofstream(file) << "REGEDIT4\n\n[HKEY_USERS]\n\"a\"=\"b\"\n";
    r = run({"reg", "import", file.string()});
    EXPECT_NE(r.rc, 0);
    EXPECT_EQ(r.out.find("completed successfully"), std::string::npos);
}

TEST_F(MachineWriters, KeysDeeperThanTheRegistryAllowsAreRefusedAndNothingIsWritten) {
    // Builds HKEY_CURRENT_USER followed by that many \k components; for example, 2 gives
    // HKEY_CURRENT_USER\k\k.
    auto path = [](std::size_t levels) {
        std::string p = "HKEY_CURRENT_USER";
        for (std::size_t i = 0; i < levels; ++i)
            p += "\\k";
        return p;
    };
    // 512 levels is the largest depth accepted; 513 is refused, and the error names the limit.
    EXPECT_EQ(run({"reg", "add", path(512), "/f"}).rc, 0);
    const Outcome add = run({"reg", "add", path(513), "/f"});
    EXPECT_NE(add.rc, 0);
    EXPECT_NE(add.err.find("512 levels"), std::string::npos) << add.err;

    // A value before the deep key in the same file is not imported either.
    const fs::path file = dir_ / "deep.reg";
    // The script holds a valid key first and a 5000-level key after it. The refused import must
    // leave First absent, so the whole script is checked before anything is written.
    std::ofstream(file) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\First]\n\"a\"=\"b\"\n\n["
                        << path(5000) << "]\n";
    const Outcome import = run({"reg", "import", file.string()});
    EXPECT_NE(import.rc, 0);
    EXPECT_NE(import.err.find("512 levels"), std::string::npos) << import.err;
    EXPECT_NE(run({"reg", "query", "HKCU\\Software\\First"}).rc, 0);
}

// Replaces the base SetUp with a freshly created demo machine in a temporary folder named after
// the process id; the inherited TearDown still restores permissions and removes that folder.
class FixOnAMachineThatCannotChange : public MachineWriters {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("lumivex-fix-ro-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        lx::platform::demo::DemoOptions options;
        auto made = lx::platform::demo::createDemoMachine(dir_, options);
        ASSERT_TRUE(made.ok) << made.error;
    }
};

TEST_F(FixOnAMachineThatCannotChange, RefusesBeforeAnythingIsMade) {
    // Owner and group keep only read permission on the three hive files, so none of them can be
    // written.
    for (const char* hive : {"system.reg", "user.reg", "userdef.reg"})
        fs::permissions(dir_ / hive, fs::perms::owner_read | fs::perms::group_read);
    const Outcome r = run({"fix", "--yes", "--no-pause"});
    // Exit code 1, a "not writable" message and nothing reported as done. The checks that restore
    // point 1 does not exist and that the backup list is empty show the refusal comes before any
    // restore point or backup is made.
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("not writable"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Fixed"), std::string::npos) << r.out;
    std::error_code ec;
    EXPECT_FALSE(fs::exists(dir_ / ".lumivex/restore/1", ec));
    EXPECT_TRUE(run({"backup", "list"}).out.empty());
}

// With the flag passed as true, a request marked NeedsHand is still answered Cancel, while the
// same request without the mark is answered Ok.
TEST(ConsolePromptsTest, AQuestionThatNeedsAHandIsAnsweredNoEvenWithYes) {
    std::ostringstream out, err;
    lx::cli::Console io{out, err, {}};
    lx::cli::ConsolePrompts prompts(io, true);
    lx::common::MessageRequest disk;
    disk.Text = "Please insert disk 2 and click OK to continue.";
    disk.Buttons = lx::common::PromptButtons::OkCancel;
    disk.NeedsHand = true;
    EXPECT_EQ(prompts.ShowMessage(disk), lx::common::PromptButton::Cancel);
    lx::common::MessageRequest plain = disk;
    plain.NeedsHand = false;
    EXPECT_EQ(prompts.ShowMessage(plain), lx::common::PromptButton::Ok);
}

} // namespace
