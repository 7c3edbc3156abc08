// The backup commands take only the files the backup listing shows.

#include "cli/Cli.h"
#include "platform/machine/Machine.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class BackupCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named only by the process id, so every test of this suite in one process
        // uses the same path; removing it first drops whatever an earlier test or run left there.
        dir_ = fs::temp_directory_path() / ("lumivex-backup-cli-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(lx::platform::Machine::create(dir_, lx::platform::MachineArch::Win64, error))
            << error;
        // The machine's C: drive is its drive_c folder, so files the test puts here are what the
        // commands see in the program's Backup folder.
        backups_ = dir_ / "drive_c" / "Program Files (x86)" / "Nordavin" / "Lumivex" / "Backup";
        fs::create_directories(backups_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    int run(std::vector<std::string> args) {
        std::ostringstream out, err;
        // Every question is answered yes, so an exit code of 2 below comes from the argument being
        // refused, not from a declined confirmation.
        lx::cli::Console io{out, err, [](const std::string&) { return true; }};
        args.insert(args.begin(), {"--machine", dir_.string()});
        return lx::cli::runCli(args, io);
    }
    static void touch(const fs::path& file) { std::ofstream(file) << "x"; }

    fs::path dir_;
    fs::path backups_;
};

// The refused cases are: a path outside the folder, relative paths that climb out of it, a path
// that enters the folder and then climbs out, a file in the folder that is not a backup, a restore
// of an outside file, and a backup name with no file.
TEST_F(BackupCommandTest, OnlyListedBackupsCanBeDeletedOrRestored) {
    const fs::path autoexec = dir_ / "drive_c" / "autoexec.bat";
    touch(autoexec);
    touch(backups_ / "notes.txt");
    struct Case {
        const char* action;
        std::string arg;
    } refused[] = {
        {"delete", "C:\\autoexec.bat"},
        {"delete", "..\\..\\..\\..\\..\\autoexec.bat"},
        {"delete",
         "C:\\Program Files (x86)\\Nordavin\\Lumivex\\Backup\\..\\..\\..\\..\\autoexec.bat"},
        {"delete", "notes.txt"},
        {"restore", "C:\\autoexec.bat"},
        {"delete", "LXB_none.bck"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.arg);
        EXPECT_EQ(run({"backup", c.action, c.arg}), 2);
    }
    EXPECT_TRUE(fs::exists(autoexec));
    EXPECT_TRUE(fs::exists(backups_ / "notes.txt"));

    // A listed backup, by its name or by its full path in the backup folder.
    touch(backups_ / "LXB_1.bck");
    touch(backups_ / "LXB_2.bcr");
    EXPECT_EQ(run({"backup", "delete", "LXB_1.bck"}), 0);
    // The folder part is given in lower case and is still accepted, so the path is matched against
    // the backup folder without regard to case.
    EXPECT_EQ(
        run({"backup", "delete", "c:\\program files (x86)\\nordavin\\lumivex\\backup\\LXB_2.bcr"}),
        0);
    EXPECT_FALSE(fs::exists(backups_ / "LXB_1.bck"));
    EXPECT_FALSE(fs::exists(backups_ / "LXB_2.bcr"));
}

} // namespace
