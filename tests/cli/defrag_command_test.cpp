/*
 * Runs lumivex-cli's defrag commands in the test's process on a fresh win64 machine for each test,
 * after filling its user hives through "reg add". A test that needs the hive files reachable first
 * links drive Z: to the host's root. The tests check the analysis in JSON and table form, the
 * error when no drive holds the hives, the demo machine reaching its hives without that link, and
 * a declined run against a confirmed one. After a confirmed run the test clears the restart
 * request, and the next command then finds every key and value unchanged.
 */
#include "cli/Cli.h"
#include "platform/machine/Machine.h"
#include "platform/system/ShutdownState.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// lumivex-cli on a machine made in the test, with drive Z: on the host's root as a Wine prefix
// has it (the hive files are reached through it).
class DefragCli : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name is part of the folder name, so each test gets its own machine.
        dir_ = fs::temp_directory_path() /
               ("lumivex-defrag-cli-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        std::string error;
        ASSERT_TRUE(lx::platform::Machine::create(dir_, lx::platform::MachineArch::Win64, error))
            << error;
        // ShutdownState is static and shared by the whole process; clearing it before and after
        // each test keeps one test's restart request from showing up in the next.
        lx::platform::ShutdownState::clear();
    }
    void TearDown() override {
        lx::platform::ShutdownState::clear();
        fs::remove_all(dir_);
    }
    // Without this link no drive holds the hive files, as the test for hives outside every drive
    // shows.
    void AddDriveZ() { fs::create_directory_symlink("/", dir_ / "dosdevices" / "z:"); }

    struct Run {
        int rc = 0;
        std::string out, err;
    };
    Run run(std::vector<std::string> args, bool answer = false) {
        args.insert(args.begin(), {"--machine", dir_.string()});
        std::ostringstream out, err;
        // Each question is kept, so a test can count how many the command asked.
        lx::cli::Console io{out, err, [&](const std::string& q) {
                                questions_.push_back(q);
                                return answer;
                            }};
        const int rc = lx::cli::runCli(args, io);
        return {rc, out.str(), err.str()};
    }
    std::string bytesOf(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        // The whole file is read in binary, so the comparison covers every byte, line endings
        // included.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void fill() {
        // Two keys go under HKCU and one under HKU\.DEFAULT, so both hives hold data; the data has
        // non-ASCII bytes, so the round trip checks more than ASCII text.
        for (const char* key : {"HKCU\\Software\\Vendor\\App", "HKCU\\Software\\Vendor\\App\\Sub",
                                "HKU\\.DEFAULT\\Control Panel\\Desktop"})
            ASSERT_EQ(
                run({"reg", "add", key, "/v", "v", "/d", "caf\xC3\xA9 \xF0\x9F\x8E\x89", "/f"}).rc,
                0);
        ASSERT_EQ(run({"reg", "add", "HKCU\\Software\\Vendor\\App", "/v", "n", "/t", "REG_DWORD",
                       "/d", "7", "/f"})
                      .rc,
                  0);
    }
    fs::path tempFolder() const {
        // Defrag writes its new hive files into this folder under the program folder.
        return dir_ / "drive_c/Program Files (x86)/Nordavin/Lumivex/temp";
    }

    fs::path dir_;
    std::vector<std::string> questions_;
};

TEST_F(DefragCli, AnalyzeListsTheHivesWithTheirMeasuredSizes) {
    AddDriveZ();
    fill();
    const Run r = run({"defrag", "analyze", "--json"});
    ASSERT_EQ(r.rc, 0) << r.err;
    // sizeNow must equal the size of user.reg at the machine's root, measured from the file rather
    // than estimated.
    const auto size = std::to_string(fs::file_size(dir_ / "user.reg"));
    EXPECT_NE(r.out.find("{\"name\":\"s-1-5-21-0-0-0-1000\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"sizeNow\":" + size), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("{\"name\":\".default\""), std::string::npos);
    EXPECT_NE(r.out.find("\"errors\":[]"), std::string::npos);
    // Analysis writes nothing to the temp folder.
    EXPECT_TRUE(fs::is_empty(tempFolder()));

    const Run table = run({"defrag", "analyze"});
    EXPECT_NE(table.out.find("Current Windows Registry size:"), std::string::npos);
    // Progress goes to the error output; "2 of 2" shows that two hives are analysed and that
    // .default comes second.
    EXPECT_NE(table.err.find("analyzing .default (2 of 2)"), std::string::npos) << table.err;
}

TEST_F(DefragCli, HivesOutsideEveryDriveAreNamedAndNothingIsAnalysed) {
    const Run r = run({"defrag", "analyze"});
    // Without drive Z: the analysis fails with exit code 1 and names each hive it cannot reach.
    EXPECT_EQ(r.rc, 1);
    // The box's line breaks become the terminal's.
    EXPECT_NE(r.err.find("Failed to optimize registry hives:\n\n\\REGISTRY\\USER\\S-1-5-21-0-0-0-"
                         "1000: no drive holds \\Device\\LumivexMachine\\user.reg\n"),
              std::string::npos)
        << r.err;
    // No carriage return is left in the error output.
    EXPECT_EQ(r.err.find('\r'), std::string::npos);
}

TEST_F(DefragCli, TheDemoMachineReachesItsHivesThroughItsOwnDrive) {
    // The fixture's machine is replaced by a demo machine made with "machine create" and seed 3;
    // no Z: link is added, so its hives must be reached through a drive of its own.
    fs::remove_all(dir_);
    std::ostringstream out, err;
    lx::cli::Console io{out, err, [](const std::string&) { return false; }};
    ASSERT_EQ(lx::cli::runCli({"machine", "create", dir_.string(), "--seed", "3"}, io), 0)
        << err.str();
    const Run r = run({"defrag", "analyze", "--json"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_NE(r.out.find("{\"name\":\"s-1-5-21-0-0-0-1000\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"errors\":[]"), std::string::npos) << r.out;
}

TEST_F(DefragCli, RunThenRestartKeepsEveryKeyAndValue) {
    AddDriveZ();
    fill();
    const fs::path before = dir_ / "before.reg";
    const fs::path after = dir_ / "after.reg";
    // This export of HKU is the reference the state after the restart is compared against.
    ASSERT_EQ(run({"reg", "export", "HKU", before.string()}).rc, 0);

    // Declined: nothing happens.
    EXPECT_EQ(run({"defrag", "run"}, false).rc, 1);
    ASSERT_EQ(questions_.size(), 1u);
    EXPECT_FALSE(fs::exists(tempFolder()) && !fs::is_empty(tempFolder()));

    const Run r = run({"defrag", "run", "--yes"});
    ASSERT_EQ(r.rc, 0) << r.err;
    // A confirmed run asks for a restart; clearing the request stands for the restart, so the next
    // command opens the machine with the compacted hives.
    EXPECT_TRUE(lx::platform::ShutdownState::requested());
    lx::platform::ShutdownState::clear();
    // The next command opens the machine after the restart: the compact hives are in place.
    ASSERT_EQ(run({"reg", "export", "HKU", after.string()}).rc, 0);
    EXPECT_EQ(bytesOf(after), bytesOf(before));
    // The record of pending replacements is removed once they are applied.
    EXPECT_FALSE(fs::exists(dir_ / ".lumivex/pending-hive-replacements"));
    // Each hive left its new file and the old content in the temp folder.
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(tempFolder()))
        ++files;
    // Two hives, each leaving a new file and its old content, give four files.
    EXPECT_EQ(files, 4);
}

} // namespace
