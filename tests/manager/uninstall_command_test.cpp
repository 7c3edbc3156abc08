// Uninstall commands taken apart as CreateProcess does, system programs mapped to the
// machine's own, and running one under (a stand-in for) Wine; without Wine nothing starts.

#include "manager/UninstallCommand.h"
#include "manager/UninstallRun.h"
#include "manager/UninstallTestMachine.h"
#include "platform/text/Encoding.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace lx::manager {
namespace {

using test::UninstallTestMachine;

// One row of the split table: the command, the program expected (empty when the split must fail
// with a non-zero Error), its arguments, and whether it is mapped to the machine's own system
// program.
struct SplitCase {
    const char* command;
    std::string program; // "" when no program
    std::vector<std::string> arguments;
    bool system = false;
};

TEST(UninstallCommandSplit, AsCreateProcessDoes) {
    UninstallTestMachine m(false);
    m.writeFile("C:\\Program Files\\My App\\unins000.exe", "MZ");
    m.writeFile("C:\\Program Files\\My App\\un install.exe", "MZ");
    m.writeFile("C:\\Program.exe", "MZ"); // planted where an unquoted path would stop first
    m.writeFile("C:\\Tools\\setup.exe", "MZ");
    m.writeFile("C:\\Tools\\remove.bat", "@echo off");
    // Cases: quotes are stripped inside an argument ("/LOG=C:\t x\l.txt"), "setup" finds
    // setup.exe, outer spaces are trimmed, a quote left open before arguments fails but one left
    // open at the end works, a folder or missing file fails, and msiexec, rundll32 under SysWOW64
    // or regsvr32 under %windir% map to system32, while a msiexec.exe elsewhere must exist itself.
    const std::vector<SplitCase> cases = {
        {"\"C:\\Program Files\\My App\\unins000.exe\" /SILENT /LOG=\"C:\\t x\\l.txt\"",
         "C:\\Program Files\\My App\\unins000.exe",
         {"/SILENT", "/LOG=C:\\t x\\l.txt"}},
        {"C:\\Program Files\\My App\\unins000.exe /S",
         "C:\\Program Files\\My App\\unins000.exe",
         {"/S"}},
        {"C:\\Program Files\\My App\\un install.exe --all now",
         "C:\\Program Files\\My App\\un install.exe",
         {"--all", "now"}},
        {"C:\\Tools\\setup /uninstall", "C:\\Tools\\setup.exe", {"/uninstall"}},
        {"  C:\\Tools\\remove.bat  ", "C:\\Tools\\remove.bat", {}},
        {"\"C:\\Program Files\\My App\\unins000.exe /S", "", {}}, // unbalanced: one long name
        {"\"C:\\Program Files\\My App\\unins000.exe",
         "C:\\Program Files\\My App\\unins000.exe",
         {}},
        {"C:\\Program Files\\My App", "", {}}, // a folder is no program
        {"C:\\Program Files\\Gone\\un.exe /S", "", {}},
        {"MsiExec.exe /X{DE30-0001}",
         "C:\\windows\\system32\\msiexec.exe",
         {"/X{DE30-0001}"},
         true},
        {"msiexec /I{DE30-0001}", "C:\\windows\\system32\\msiexec.exe", {"/I{DE30-0001}"}, true},
        {"C:\\WINDOWS\\SysWOW64\\rundll32.exe C:\\x\\a.dll,Uninstall",
         "C:\\windows\\system32\\rundll32.exe",
         {"C:\\x\\a.dll,Uninstall"},
         true},
        {"\"%windir%\\system32\\regsvr32.exe\" /u /s x.dll",
         "C:\\windows\\system32\\regsvr32.exe",
         {"/u", "/s", "x.dll"},
         true},
        {"D:\\Other\\msiexec.exe /X{1}", "", {}}, // not the machine's own: must exist itself
        {"", "", {}},
    };
    // Programs compare ignoring case, since "MsiExec.exe" is expected back as "msiexec.exe";
    // failing cases check only that Error is non-zero.
    for (const SplitCase& c : cases) {
        const TCommandSplit split = SplitUninstallCommand(c.command);
        EXPECT_TRUE(lx::text::equalsNoCase(split.Program, c.program))
            << c.command << " -> " << split.Program;
        if (c.program.empty()) {
            EXPECT_NE(split.Error, 0u) << c.command;
            continue;
        }
        EXPECT_EQ(split.Arguments, c.arguments) << c.command;
        EXPECT_EQ(split.SystemProgram, c.system) << c.command;
    }
}

// PATH for the test's life: a folder with a "wine" that writes its arguments and WINEPREFIX.
class FakeWine {
public:
    // The script writes each argument on its own line into args, then appends WINEPREFIX, and
    // exits 3; PATH is set to this folder alone, so no other wine can be found, and without
    // withWine the folder holds none.
    explicit FakeWine(const std::filesystem::path& folder, bool withWine) : folder_(folder) {
        std::filesystem::create_directories(folder_);
        if (withWine) {
            const auto wine = folder_ / "wine";
            std::ofstream(wine) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \""
                                << (folder_ / "args").string() << "\"\necho \"$WINEPREFIX\" >> \""
                                << (folder_ / "args").string() << "\"\nexit 3\n";
            ::chmod(wine.c_str(), 0755);
        }
        // Kept as a string, empty when PATH was unset, so the destructor can set it back.
        const char* old = std::getenv("PATH");
        old_ = old ? old : "";
        ::setenv("PATH", folder_.c_str(), 1);
    }
    ~FakeWine() { ::setenv("PATH", old_.c_str(), 1); }
    // With no args file the stream fails and the result is empty, which is how a test sees that
    // wine never ran.
    std::vector<std::string> Lines() const {
        std::ifstream in(folder_ / "args");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::filesystem::path folder_;
    std::string old_;
};

// Expects a start, the script's exit code 3, one call of the after-run hook, and the arguments in
// order: program path, "/S", "a b" kept whole by its quotes, then WINEPREFIX set to the machine
// folder.
TEST(UninstallRun, RunsUnderWineWithThePrefixAndWaits) {
    UninstallTestMachine m(false);
    m.writeFile("C:\\Program Files\\My App\\unins000.exe", "MZ");
    FakeWine wine(m.dir() / "host-bin", true);
    int pumped = 0, after = 0;
    SetAfterWineRun([&] { ++after; });
    const TRunOutcome outcome = RunUninstallCommand(
        "\"C:\\Program Files\\My App\\unins000.exe\" /S \"a b\"", [&] { ++pumped; });
    // Cleared so the hook does not outlive pumped and after, locals of this test.
    SetAfterWineRun(nullptr);
    ASSERT_TRUE(outcome.Started);
    EXPECT_EQ(outcome.ExitCode, 3u);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(wine.Lines(), (std::vector<std::string>{"C:\\Program Files\\My App\\unins000.exe",
                                                      "/S", "a b", m.dir().string()}));
    (void)pumped; // a fast program may end before the first turn
}

// The file check comes before any start: wine is on PATH but writes nothing, and the error is
// ERROR_FILE_NOT_FOUND with its system text.
TEST(UninstallRun, AMissingProgramIsNeverStarted) {
    UninstallTestMachine m(false);
    FakeWine wine(m.dir() / "host-bin", true);
    const TRunOutcome outcome = RunUninstallCommand("C:\\Program Files\\Gone\\un.exe /S", {});
    EXPECT_FALSE(outcome.Started);
    EXPECT_EQ(outcome.Error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(wine.Lines().empty());
    EXPECT_EQ(RunErrorText(outcome.Error), "The system cannot find the file specified.");
}

// With no wine on PATH an existing un.exe is reported as ERROR_FILE_NOT_FOUND, the same as a
// missing program.
TEST(UninstallRun, WithoutWineTheRunFailsAsForAMissingProgram) {
    UninstallTestMachine m(false);
    m.writeFile("C:\\Tools\\un.exe", "MZ");
    FakeWine noWine(m.dir() / "empty-bin", false);
    const TRunOutcome outcome = RunUninstallCommand("C:\\Tools\\un.exe", {});
    EXPECT_FALSE(outcome.Started);
    EXPECT_EQ(outcome.Error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A system program is the machine's own even where the machine holds no such file.
    EXPECT_EQ(PlanUninstallCommand("MsiExec.exe /X{1}").error,
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

} // namespace
} // namespace lx::manager
