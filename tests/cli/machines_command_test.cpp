// "machines" and "--machine NAME" on a home folder made in the test.

#include "cli/Cli.h"
#include "platform/discovery/FakeHome.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <sstream>

namespace lx::platform::test {
namespace {

class MachinesCommandTest : public ::testing::Test {
protected:
    // Saves HOME and WINEPREFIX only if they are set, then points HOME at the fake home so that
    // prefix discovery sees only what the test builds.
    MachinesCommandTest() {
        for (const char* name : {"HOME", "WINEPREFIX"})
            if (const char* v = std::getenv(name))
                saved_.emplace_back(name, v);
        ::setenv("HOME", home_.home.c_str(), 1);
    }
    // WINEPREFIX is removed first so a value set by build() does not outlive the test; each saved
    // variable is then put back.
    ~MachinesCommandTest() override {
        ::unsetenv("WINEPREFIX");
        for (const auto& [name, value] : saved_)
            ::setenv(name.c_str(), value.c_str(), 1);
    }

    // Fills the fake home with prefixes for every manager and points WINEPREFIX at its default
    // prefix. Tests that expect prefixes call this before run.
    void build() {
        home_.buildEveryManager();
        ::setenv("WINEPREFIX", home_.winePrefix->c_str(), 1);
    }

    struct Outcome {
        int rc;
        std::string out;
        std::string err;
    };
    Outcome run(const std::vector<std::string>& args) {
        std::ostringstream out, err;
        // Every confirmation prompt is answered no.
        cli::Console io{out, err, [](const std::string&) { return false; }};
        const int rc = cli::runCli(args, io);
        return {rc, out.str(), err.str()};
    }

    FakeHome home_;
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(MachinesCommandTest, ListsEveryPrefixFoundAsTextAndJson) {
    build();
    home_.startWineServer(home_.home / ".wine");
    const Outcome json = run({"machines", "--json"});
    ASSERT_EQ(json.rc, 0) << json.err;
    ASSERT_EQ(json.out.front(), '[');
    std::size_t entries = 0;
    for (std::size_t at = 0; (at = json.out.find("{\"name\":", at)) != std::string::npos; ++at)
        ++entries;
    // Counts each object opening with {"name": in the JSON array. The locked prefix adds one entry
    // only when it is readable.
    EXPECT_EQ(entries, home_.expected.size() + (home_.lockedIsReadable() ? 1 : 0));
    EXPECT_NE(json.out.find("{\"name\":\"Portal 2\",\"manager\":\"steam\",\"managerName\":"
                            "\"Steam Proton\",\"path\":\"" +
                            (home_.home / "SteamLibrary/steamapps/compatdata/620/pfx").string() +
                            "\",\"arch\":\"win64\",\"hiveBytes\":"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"name\":\"Default Wine prefix\",\"manager\":\"wine\""),
              std::string::npos);
    EXPECT_NE(json.out.find("\"arch\":\"win32\""), std::string::npos);
    EXPECT_NE(json.out.find("\"wineRunning\":true"), std::string::npos);
    // The first and last match of wineRunning true are the same position, so exactly one prefix is
    // reported running: the one whose server was started.
    EXPECT_EQ(json.out.find("\"wineRunning\":true"), json.out.rfind("\"wineRunning\":true"));
    EXPECT_NE(json.out.find("\"name\":\"Caf\u00e9 \u0418\u0433\u0440\u044b\""), std::string::npos);

    const Outcome text = run({"machines"});
    ASSERT_EQ(text.rc, 0);
    EXPECT_NE(text.out.find("Portal 2"), std::string::npos);
    EXPECT_NE(text.out.find("Steam Proton"), std::string::npos);
    EXPECT_NE(text.out.find("(in use by Wine: read-only)"), std::string::npos);
    // An unknown output format is a usage error, with exit code 2.
    EXPECT_EQ(run({"machines", "--xml"}).rc, 2);
}

// build() is not called, so the home has no prefixes. Text output gives a message, and JSON gives
// an empty array, both with success.
TEST_F(MachinesCommandTest, NoPrefixesIsNoError) {
    const Outcome text = run({"machines"});
    EXPECT_EQ(text.rc, 0);
    EXPECT_EQ(text.out, "No Wine prefixes found.\n");
    EXPECT_EQ(run({"machines", "--json"}).out, "[]\n");
}

TEST_F(MachinesCommandTest, MachineByNameOpensThatPrefix) {
    build();
    struct Case {
        std::string arg;
        std::string folder; // of the prefix that must open, relative to the home
    };
    // Each prefix is expected to hold its own folder, relative to the home, in the Prefix value. A
    // match therefore proves which prefix was opened. The last case passes a full path instead of
    // a name.
    const Case cases[] = {
        {"Portal 2", "SteamLibrary/steamapps/compatdata/620/pfx"},
        {"the witcher 3", "Games/witcher3"},
        {"Office", ".PlayOnLinux/wineprefix/Office"},
        {"Office (CrossOver)", ".cxoffice/Office"},
        {"Default Wine prefix", ".wine"},
        {"work-apps", "prefixes/work-apps"},
        {"Caf\u00e9 \u0418\u0433\u0440\u044b",
         ".var/app/com.usebottles.bottles/data/bottles/bottles/games"},
        {(home_.home / "Games/Heroic/Prefixes/Hades").string(), "Games/Heroic/Prefixes/Hades"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        const Outcome o = run({"--machine", c.arg, "reg", "query", "HKLM\\Software\\Lumivex Test",
                               "/v", "Prefix", "/reg:64"});
        EXPECT_EQ(o.rc, 0) << o.err;
        EXPECT_NE(o.out.find("REG_SZ    " + c.folder + "\n"), std::string::npos) << o.out;
    }
    // "Portal" is only the start of "Portal 2" and is not accepted as a name, so the run fails
    // with exit code 2.
    const Outcome unknown = run({"--machine", "Portal", "reg", "query", "HKLM\\Software"});
    EXPECT_EQ(unknown.rc, 2);
    EXPECT_NE(unknown.err.find("\"Portal\" is neither a folder nor the name of a Wine prefix"),
              std::string::npos)
        << unknown.err;
}

} // namespace
} // namespace lx::platform::test
