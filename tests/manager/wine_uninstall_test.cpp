// Opt-in: runs only where `wine` is installed. A real Wine prefix (made with wineboot in a
// temporary folder) is listed as Wine's own uninstaller lists it, and the demo machine's
// "Demo Tidy" is uninstalled under Wine through lumivex-cli, leftovers and all.

#include "Common/shared_temp_dir.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The test's own environment, copied into every child.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Returns the first executable named name on PATH, or empty; an unset PATH searches nothing.
std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((fs::path(dir) / name).c_str(), X_OK) == 0)
            return (fs::path(dir) / name).string();
    return {};
}

// Runs the program (no shell) with extra environment entries; its stdout, and the exit code.
int run(std::vector<std::string> argv, const std::vector<std::string>& env, std::string* out) {
    // The child gets this process's environment with the extra entries added after it.
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e)
        envText.emplace_back(*e);
    envText.insert(envText.end(), env.begin(), env.end());
    std::vector<char*> args, envp;
    // The char pointers point into argv and envText, which outlive the spawn; args[0] is taken as
    // a path, not searched on PATH.
    for (auto& a : argv)
        args.push_back(a.data());
    args.push_back(nullptr);
    for (auto& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout goes to the pipe's write end, and the child drops the read end.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    // The output is read fully before waitpid, so a child with much output never blocks on a full
    // pipe.
    for (ssize_t n; rc == 0 && (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    // A failed spawn gives -1; so does a child killed by a signal.
    if (rc != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Splits into lines, dropping the CR of Windows line ends and every empty line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            out.push_back(line);
    }
    return out;
}

// The CLI built in this build tree.
const std::string kCli = std::string(LUMIVEX_BINARY_DIR) + "/apps/lumivex-cli/lumivex-cli";

class WineUninstall : public ::testing::Test {
protected:
    void SetUp() override {
        wine_ = findProgram("wine");
        // All three Wine programs are needed, and any one missing skips the test.
        wineserver_ = findProgram("wineserver");
        if (wine_.empty() || wineserver_.empty() || findProgram("wineboot").empty())
            GTEST_SKIP() << "wine is not installed";
    }
    void TearDown() override {
        // Stops the prefix's wineserver so no Wine process outlives the temporary folder.
        if (!prefix_.empty())
            run({wineserver_, "-k"}, env(), nullptr);
    }
    std::vector<std::string> env() const {
        // WINEDEBUG=-all silences Wine's debug output, and the empty overrides disable mscoree and
        // mshtml so wineboot does not stop to offer their install.
        return {"WINEPREFIX=" + prefix_.string(), "WINEDEBUG=-all",
                "WINEDLLOVERRIDES=mscoree,mshtml="};
    }

    lx::testing::SharedTempDir dir_;
    fs::path prefix_;
    std::string wine_, wineserver_;
};

TEST_F(WineUninstall, EveryProgramWinesUninstallerListsIsListed) {
    prefix_ = dir_.Path() / "prefix";
    // wineboot -i creates and fills the new prefix.
    ASSERT_EQ(run({findProgram("wineboot"), "-i"}, env(), nullptr), 0);
    const std::string key = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    const std::string user = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
    struct Program {
        std::string key;
        std::string name;
        std::vector<std::string> extra;
    };
    // Three keys: HKLM in its native view, HKLM in the 32-bit view through /reg:32, and HKCU with
    // a Cyrillic name.
    for (const Program& p : {Program{key + "LxNative", "Native App", {}},
                             Program{key + "LxWow", "Wow App", {"/reg:32"}},
                             Program{user + "LxUser", "Пользователь", {}}}) {
        for (const auto& [value, data] :
             {std::pair{"DisplayName", p.name},
              std::pair{"UninstallString", std::string("notepad.exe")}}) {
            std::vector<std::string> argv = {wine_, "reg", "add", p.key, "/v",
                                             value, "/d",  data,  "/f"};
            argv.insert(argv.end(), p.extra.begin(), p.extra.end());
            ASSERT_EQ(run(argv, env(), nullptr), 0) << p.key;
        }
    }
    std::string wineList;
    ASSERT_EQ(run({wine_, "uninstaller", "--list"}, env(), &wineList), 0);
    // wineserver -w waits until the server exits, so the prefix's registry files are written
    // before the CLI reads them.
    ASSERT_EQ(run({wineserver_, "-w"}, env(), nullptr), 0);

    std::string ours;
    ASSERT_EQ(run({kCli, "--machine", prefix_.string(), "uninstall", "list"}, {}, &ours), 0);
    std::vector<std::string> ourKeys;
    for (const std::string& line : lines(ours)) {
        std::stringstream fields(line);
        std::string field;
        // Reads up to the eighth tab-separated field, the registry key column; the text after its
        // last backslash is the key name, and the whole field when there is no backslash.
        for (int i = 0; i < 8 && std::getline(fields, field, '\t'); ++i) {
        }
        ourKeys.push_back(field.substr(field.rfind('\\') + 1));
    }
    const auto wineLines = lines(wineList);
    // At least the three keys written above must appear in Wine's list.
    ASSERT_GE(wineLines.size(), 3u) << wineList;
    for (const std::string& line : wineLines) {
        // Wine's line puts the key before "|||"; a line without it counts whole.
        const std::string wineKey = line.substr(0, line.find("|||"));
        // Only Wine's keys must appear in ours; extra rows of ours are allowed.
        EXPECT_NE(std::find(ourKeys.begin(), ourKeys.end(), wineKey), ourKeys.end())
            << wineKey << " is listed by Wine, not by us:\n"
            << ours;
    }
}

TEST_F(WineUninstall, TheDemoProgramIsUninstalledUnderWineAndItsLeftoversGoAfterBackups) {
    prefix_ = dir_.Path() / "demo";
    // Builds the demo machine in the temporary folder.
    ASSERT_EQ(run({kCli, "machine", "create", prefix_.string()}, {}, nullptr), 0);
    std::string out;
    // --yes answers every question; the environment only quiets Wine.
    ASSERT_EQ(run({kCli, "--machine", prefix_.string(), "uninstall", "run", "Demo Tidy", "--yes"},
                  {"WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml="}, &out),
              0)
        << out;
    EXPECT_NE(out.find("ended with exit code 0"), std::string::npos) << out;
    // The batch file deleted the key; what it left (itself and the settings) went afterwards.
    std::string list;
    ASSERT_EQ(run({kCli, "--machine", prefix_.string(), "uninstall", "list"}, {}, &list), 0);
    // The demo program's row is gone while another demo program stays listed, so the uninstall
    // removed just the one.
    EXPECT_EQ(list.find("Demo Tidy"), std::string::npos) << list;
    EXPECT_NE(list.find("Aurora Photo Studio"), std::string::npos);
    EXPECT_FALSE(fs::exists(prefix_ / "drive_c" / "Program Files" / "Demo Tidy"));
    std::string backups;
    ASSERT_EQ(run({kCli, "--machine", prefix_.string(), "backup", "list"}, {}, &backups), 0);
    // A backup with .bcr in its name must exist, taken before the leftovers went.
    EXPECT_NE(backups.find(".bcr"), std::string::npos) << backups;
    std::string points;
    ASSERT_EQ(run({kCli, "--machine", prefix_.string(), "restore-point", "list"}, {}, &points), 0);
    // The automatic restore point made before the removal is listed.
    EXPECT_NE(points.find("Lumivex automatic restore point"), std::string::npos);
}

} // namespace
