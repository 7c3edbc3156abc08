// Opt-in: runs only where `wine` is installed. A Windows program (Wine's reg) changes a prefix
// while lumivex-cli watches it; the change shows up once Wine's server has written the hive.

#include "Common/shared_temp_dir.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Declared so the child's environment can start from this process's own.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Walks PATH entry by entry and returns the first executable named name, or an empty string when
// none is found or PATH is unset.
std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    // Using <= lets a trailing colon produce a last, empty entry; an empty entry leaves just name,
    // checked against the current directory.
    while (start <= dirs.size()) {
        const std::size_t end = dirs.find(':', start);
        const fs::path candidate =
            fs::path(
                dirs.substr(start, end == std::string::npos ? std::string::npos : end - start)) /
            name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

class Child {
public:
    // Starts the program (no shell) with the extra environment; stdout and stderr are piped.
    Child(std::vector<std::string> argv, const std::vector<std::string>& env) {
        // The parent's environment comes first and the extra entries are appended after it.
        std::vector<std::string> envText;
        for (char** e = environ; *e; ++e)
            envText.emplace_back(*e);
        envText.insert(envText.end(), env.begin(), env.end());
        std::vector<char*> args, envp;
        // The pointers refer to the strings in argv and envText, which live until the constructor
        // returns, after posix_spawn has used them.
        for (auto& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        for (auto& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        int out[2], err[2];
        // If a pipe cannot be made, pid_ stays -1, so started() reports false.
        if (::pipe(out) != 0 || ::pipe(err) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        // The child gets only the write ends, as its stdout and stderr.
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        // posix_spawn does no PATH search, so argv[0] must already be a path, such as one from
        // findProgram.
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    // A child still running is killed and reaped; after wait() has run, pid_ is -1 and nothing is
    // signalled.
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }
    bool started() const { return pid_ > 0; }
    // Returns the exit code, or -1 when the child did not exit normally, for example when killed
    // by a signal.
    int wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // SIGINT asks the monitor to stop, and the test expects it to then exit with 0.
    void interrupt() { ::kill(pid_, SIGINT); }
    // Reads from stdout (or stderr) until the text holds `needle` or the time is up.
    bool readUntil(bool fromErr, const std::string& needle, std::chrono::milliseconds timeout,
                   std::string& text) {
        const int fd = fromErr ? err_ : out_;
        const auto end = std::chrono::steady_clock::now() + timeout;
        // text belongs to the caller and keeps earlier output, so a needle that is already there
        // returns true at once.
        while (text.find(needle) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd p{fd, POLLIN, 0};
            // Each poll waits only for the time left. A timeout or error returns false, and so
            // does a read of zero, which means the child closed its end.
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return false;
            char buf[4096];
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0)
                return false;
            text.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
};

TEST(WineMonitor, ChangeMadeUnderWineIsReportedOnceTheServerWroteTheHive) {
    const std::string wine = findProgram("wine");
    const std::string wineserver = findProgram("wineserver");
    // The test is skipped, not failed, when either program is missing from PATH.
    if (wine.empty() || wineserver.empty())
        GTEST_SKIP() << "wine is not installed";
    lx::testing::SharedTempDir dir;
    const fs::path prefix = dir.Path() / "prefix";
    // The prefix lives in a temporary dir, and WINEDEBUG=-all silences Wine's debug output.
    const std::vector<std::string> env = {"WINEPREFIX=" + prefix.string(), "WINEDEBUG=-all"};
    auto run = [&](std::vector<std::string> argv) {
        Child c(std::move(argv), env);
        return c.started() ? c.wait() : -1;
    };
    // A fresh prefix holding the key to watch, written out by a server that has ended.
    ASSERT_EQ(run({wine, "reg", "add", "HKCU\\Software\\Watched", "/f"}), 0);
    // wineserver -w waits until the server has ended, so the new key is on disk before the monitor
    // starts.
    ASSERT_EQ(run({wineserver, "-w"}), 0);

    // The monitor watches the prefix's key with JSON output and gets no extra environment.
    Child monitor({std::string(LUMIVEX_BINARY_DIR) + "/apps/lumivex-cli/lumivex-cli", "--machine",
                   prefix.string(), "monitor", "HKCU\\Software\\Watched", "--json"},
                  {});
    ASSERT_TRUE(monitor.started());
    std::string err, out;
    // The monitor reports on stderr that it is watching; up to 20 s are allowed for this.
    ASSERT_TRUE(monitor.readUntil(true, "watching 1 key", 20s, err)) << err;

    ASSERT_EQ(
        run({wine, "reg", "add", "HKCU\\Software\\Watched", "/v", "fromWine", "/d", "x y", "/f"}),
        0);
    ASSERT_EQ(run({wineserver, "-w"}), 0); // the server writes the hives as it ends
    const auto written = std::chrono::steady_clock::now();
    ASSERT_TRUE(monitor.readUntil(false, "\"value\":\"fromWine\"", 5s, out)) << out << err;
    EXPECT_NE(out.find("\"action\":\"Value added\""), std::string::npos) << out;
    // The record must come within 3 s of the server ending, not just within the 5 s read limit.
    EXPECT_LT(std::chrono::steady_clock::now() - written, 3s);
    monitor.interrupt();
    EXPECT_EQ(monitor.wait(), 0);
}

} // namespace
