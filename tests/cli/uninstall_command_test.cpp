// lumivex-cli uninstall: the list in text and JSON, and "run" refusing what it must not start.

#include "CliMachineTest.h"
#include "cli/Cli.h"
#include "platform/machine/Machine.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using lx::cli::test::CliMachineTest;
using lx::cli::test::Outcome;

class UninstallCli : public CliMachineTest {
protected:
    // answer_ is set before the base SetUp runs. Alpha's folder holds un.exe (2 bytes) and
    // alpha.dat (3000 bytes), 3002 bytes in all. Alpha exists only in the 64-bit view, while Twin
    // is in both views and names an uninstaller that does not exist.
    void SetUp() override {
        answer_ = true;
        CliMachineTest::SetUp();
        if (HasFatalFailure())
            return;
        const fs::path app = dir_ / "drive_c" / "Program Files" / "Alpha";
        fs::create_directories(app);
        std::ofstream(app / "un.exe") << "MZ";
        std::ofstream(app / "alpha.dat") << std::string(3000, 'a');
        const std::string key = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
        for (const auto& [sub, name, command, view] :
             {std::tuple{"Alpha", "Alpha \"Pro\"", "\"C:\\Program Files\\Alpha\\un.exe\" /S",
                         "/reg:64"},
              std::tuple{"Twin", "Twin", "C:\\Gone\\un.exe", "/reg:64"},
              std::tuple{"Twin", "Twin", "C:\\Gone\\un.exe", "/reg:32"}}) {
            ASSERT_EQ(
                run({"reg", "add", key + sub, "/v", "DisplayName", "/d", name, "/f", view}).rc, 0);
            ASSERT_EQ(
                run({"reg", "add", key + sub, "/v", "UninstallString", "/d", command, "/f", view})
                    .rc,
                0);
        }
    }
};

TEST_F(UninstallCli, ListsTheColumnsFolderAndSizeInTextAndJson) {
    const Outcome text = run({"uninstall", "list"});
    ASSERT_EQ(text.rc, 0) << text.err;
    std::istringstream lines(text.out);
    std::string first;
    std::getline(lines, first);
    // 3002 bytes print as 3 KB. Empty tab columns separate name and size from the command, the key
    // path and the install folder, which ends in a backslash.
    EXPECT_EQ(first, "Alpha \"Pro\"\t3 KB\t\t\t\t\t\"C:\\Program Files\\Alpha\\un.exe\" /S\t"
                     "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Alpha\t"
                     "C:\\Program Files\\Alpha\\\t");

    const Outcome json = run({"uninstall", "list", "--json"});
    ASSERT_EQ(json.rc, 0);
    // JSON escapes the quotes in the name and gives the exact byte count and the view; an unknown
    // format flag is a usage error.
    EXPECT_NE(json.out.find("\"Name\": \"Alpha \\\"Pro\\\"\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"Estimated bytes\": 3002"), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"View\": 64"), std::string::npos);
    EXPECT_EQ(run({"uninstall", "list", "--xml"}).rc, 2);
}

TEST_F(UninstallCli, RunRefusesWhatItCannotOrMustNotStart) {
    // A name no program has exits 1.
    Outcome o = run({"uninstall", "run", "Nobody", "--yes"});
    EXPECT_EQ(o.rc, 1);
    EXPECT_NE(o.err.find("no installed program \"Nobody\""), std::string::npos);

    // Twin's name matches keys in both views, and the refusal lists each of them with a bitness
    // suffix.
    o = run({"uninstall", "run", "Twin", "--yes"});
    EXPECT_EQ(o.rc, 1);
    EXPECT_NE(o.err.find("several programs"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("Uninstall\\Twin (64-bit)"), std::string::npos) << o.err;
    // The plain key path matches both views too, so it is refused in the same way.
    EXPECT_EQ(run({"uninstall", "run",
                   "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Twin"})
                  .rc,
              1); // the key of both views

    // A missing uninstaller is never started (nor asked about).
    o = run({"uninstall", "run",
             "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Twin (64-bit)",
             "--yes"});
    // The key with the (64-bit) suffix picks one entry, but its uninstaller is missing. The
    // system's error is reported and no exit code is printed, which shows nothing was started.
    EXPECT_EQ(o.rc, 1);
    EXPECT_NE(o.err.find("The system cannot find the file specified."), std::string::npos) << o.err;
    EXPECT_EQ(o.out.find("exit code"), std::string::npos);

    // Alpha was given no modify command, so --modify is refused.
    EXPECT_EQ(run({"uninstall", "run", "Alpha \"Pro\"", "--modify", "--yes"}).rc, 1); // no command
    // A missing program or subcommand is a usage error.
    EXPECT_EQ(run({"uninstall", "run"}).rc, 2);
    EXPECT_EQ(run({"uninstall"}).rc, 2);
}

} // namespace
