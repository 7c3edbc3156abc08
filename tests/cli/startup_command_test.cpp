// "startup" on a machine made in the test: add, list, disable, enable, remove, and a removed
// entry brought back from its registry backup with "backup restore".

#include "CliMachineTest.h"
#include "cli/Cli.h"
#include "platform/machine/Machine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using lx::platform::Machine;
using lx::platform::MachineArch;

namespace {

using lx::cli::test::CliMachineTest;
using lx::cli::test::Outcome;

// Both Run keys are prepared in the 32- and 64-bit views by SetUp.
constexpr const char* kMachineRun = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kUserRun = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class StartupCommandTest : public CliMachineTest {
protected:
    // The base SetUp runs first, and an ASSERT failing there only leaves SetUp, so HasFatalFailure
    // is checked before going on. Adding and then deleting a Seed value in each view leaves every
    // Run key present but empty.
    void SetUp() override {
        CliMachineTest::SetUp();
        if (HasFatalFailure())
            return;
        // The Run keys, without values ("startup add" opens them, never makes them).
        for (const char* key : {kMachineRun, kUserRun})
            for (const char* view : {"/reg:32", "/reg:64"}) {
                ASSERT_EQ(run({"reg", "add", key, "/v", "Seed", "/d", "x", "/f", view}).rc, 0);
                ASSERT_EQ(run({"reg", "delete", key, "/v", "Seed", "/f", view}).rc, 0);
            }
    }
    // Returns the stdout of "startup list": status, name, bitness, program path without its
    // arguments, and location, separated by tabs.
    std::string list() { return run({"startup", "list"}).out; }
};

TEST_F(StartupCommandTest, AddDisableEnableAndTheListFollows) {
    EXPECT_EQ(
        run({"startup", "add", "Агент", "C:\\Tools\\agent.exe /tray", "--all-users", "/reg:64"}).rc,
        0);
    EXPECT_EQ(list(), "Enabled\tАгент\t64-bit\tC:\\Tools\\agent.exe\tRegistry\\All Users\\Run\n");
    const Outcome again =
        run({"startup", "add", "Агент", "C:\\other.exe", "--all-users", "/reg:64"});
    EXPECT_EQ(again.rc, 1);
    EXPECT_NE(again.err.find("Program already exists"), std::string::npos);

    // Names compare as the registry compares them: ASCII letters without regard to case.
    EXPECT_EQ(run({"startup", "disable", "агент"}).rc, 1);
    EXPECT_EQ(run({"startup", "disable", "Агент"}).rc, 0);
    EXPECT_EQ(list(), "Disabled\tАгент\t64-bit\tC:\\Tools\\agent.exe\tRegistry\\All Users\\Run\n");
    EXPECT_EQ(run({"startup", "disable", "Агент"}).rc, 1); // nothing enabled by that name
    EXPECT_EQ(run({"startup", "enable", "Агент"}).rc, 0);
    // The raw value still holds the full command with /tray, so disabling and re-enabling keeps
    // the command intact.
    const Outcome query = run({"reg", "query", kMachineRun, "/v", "Агент", "/reg:64"});
    EXPECT_NE(query.out.find("C:\\Tools\\agent.exe /tray"), std::string::npos) << query.out;
}

TEST_F(StartupCommandTest, UserEntryOfBothViewsIsOneEntry) {
    // Without --all-users the entry goes into the user Run key.
    ASSERT_EQ(run({"startup", "add", "Notes", "C:\\notes.exe"}).rc, 0);
    // One key both views share: listed once, changed once.
    EXPECT_EQ(list(), "Enabled\tNotes\t32-bit\tC:\\notes.exe\tRegistry\\Current User\\Run\n");
    EXPECT_EQ(run({"startup", "disable", "Notes"}).rc, 0);
    EXPECT_EQ(list(), "Disabled\tNotes\t32-bit\tC:\\notes.exe\tRegistry\\Current User\\Run\n");
}

TEST_F(StartupCommandTest, AmbiguousNameChangesNothing) {
    ASSERT_EQ(run({"startup", "add", "Twin", "C:\\a.exe", "--all-users", "/reg:32"}).rc, 0);
    ASSERT_EQ(run({"startup", "add", "Twin", "C:\\b.exe", "--all-users", "/reg:64"}).rc, 0);
    // With no view given, the name is found in both the 32- and the 64-bit machine Run keys, so
    // remove refuses with exit 1.
    const Outcome o = run({"startup", "remove", "Twin"});
    EXPECT_EQ(o.rc, 1);
    EXPECT_NE(o.err.find("more than one"), std::string::npos);
    // The two lines differ only in a.exe/b.exe and 32/64, so they have equal length; twice one
    // line's length shows both entries remain.
    EXPECT_EQ(
        list().size(),
        2u * std::string("Enabled\tTwin\t32-bit\tC:\\a.exe\tRegistry\\All Users\\Run\n").size());
}

TEST_F(StartupCommandTest, RemovedEntryComesBackFromItsBackup) {
    // A quoted path with an argument, which must come back exactly as written after the restore.
    ASSERT_EQ(run({"startup", "add", "Gone", "\"C:\\Program Files\\Gone\\gone.exe\" -q"}).rc, 0);
    const Outcome removed = run({"startup", "remove", "Gone"});
    ASSERT_EQ(removed.rc, 0) << removed.err;
    EXPECT_EQ(list(), "");
    const auto at = removed.out.find("Registry backup: ");
    ASSERT_NE(at, std::string::npos) << removed.out;
    // 17 is the length of "Registry backup: "; the file name runs from there to the end of that
    // line.
    std::string file = removed.out.substr(at + 17);
    file = file.substr(0, file.find('\n'));
    const Outcome restored = run({"backup", "restore", file});
    ASSERT_EQ(restored.rc, 0) << restored.err;
    const Outcome query = run({"reg", "query", kUserRun, "/v", "Gone"});
    EXPECT_NE(query.out.find("\"C:\\Program Files\\Gone\\gone.exe\" -q"), std::string::npos)
        << query.out;
}

TEST_F(StartupCommandTest, BadUsage) {
    // A missing subcommand, an add without a command and an unknown subcommand are all usage
    // errors, exit 2.
    EXPECT_EQ(run({"startup"}).rc, 2);
    EXPECT_EQ(run({"startup", "add", "OnlyName"}).rc, 2);
    EXPECT_EQ(run({"startup", "frobnicate"}).rc, 2);
}

} // namespace
