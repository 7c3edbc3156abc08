// "bho" on the demo machine: the list in both views with every status, and a sequence of
// changes whose exit codes and messages a script relies on.

#include "CliMachineTest.h"
#include "cli/Cli.h"
#include "platform/demo/DemoMachine.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using lx::cli::test::Outcome;

class BhoCommandTest : public ::testing::Test {
protected:
    // One demo machine serves the whole suite and is made once, so the changes in
    // ChangesInSequence stay on it from one step to the next.
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("lumivex-bho-cli-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        const auto made = lx::platform::demo::createDemoMachine(dir_, {});
        ASSERT_TRUE(made.ok) << made.error;
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    static Outcome run(std::vector<std::string> args) {
        // Every question is answered no, so a delete without --yes is declined and ends with exit
        // code 1.
        return lx::cli::test::RunCli(dir_, std::move(args), false);
    }
    // The list is run again on each call, so this shows the machine's state at that moment.
    static bool listed(const std::string& line) {
        return run({"bho", "list"}).out.find(line) != std::string::npos;
    }

    static fs::path dir_;
};

fs::path BhoCommandTest::dir_;

// CLSIDs of entries on the demo machine; the first one is registered in both registry views, so a
// change to it must name a view.
const std::string kToolbar = "{DE30B0B0-0000-4000-8000-000000000001}";
const std::string kPdf = "{DE30B0B0-0000-4000-8000-000000000011}";
const std::string kSearch = "{DE30B0B0-0000-4000-8000-000000000021}";

TEST_F(BhoCommandTest, ListsBothViewsWithEveryStatus) {
    const Outcome text = run({"bho", "list"});
    EXPECT_EQ(text.rc, 0) << text.err;
    // Fields are tab-separated: status, view, CLSID, name, version, description and file. When the
    // module cannot be resolved, its error text takes the description column and the version stays
    // empty.
    for (const std::string line :
         {"enabled\t64-bit\t" + kPdf +
              "\tDemo PDF Link Helper\t3.1.0.12\tDemo Works PDF links in "
              "the browser\tC:\\Program Files\\Demo Web Tools\\bhohelper.dll",
          "enabled\t32-bit\t" + kSearch + "\tDemo Search Assistant\t2.7.4.0\t",
          std::string("enabled\t32-bit\t{DE30B0B0-0000-4000-8000-000000000002}\tUnknown\t\tMODULE "
                      "NOT REGISTERED\t"),
          std::string("\tDemo Coupon Toolbar\t\tMODULE NOTFOUND\tdemocoupon1.dll"),
          std::string("\tDemo Orphan Helper\t\tREGISTRATION ERROR\t")})
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
    const Outcome json = run({"bho", "list", "--json"});
    EXPECT_EQ(json.rc, 0);
    // Keys are searched in this exact order, so the JSON must give clsid, name, platform, enabled
    // and version one after another.
    EXPECT_NE(json.out.find("{\"clsid\":\"" + kPdf +
                            "\",\"name\":\"Demo PDF Link Helper\",\"platform\":\"64-bit\","
                            "\"enabled\":true,\"version\":\"3.1.0.12\""),
              std::string::npos)
        << json.out;
    // An unknown option is a usage error, exit code 2.
    EXPECT_EQ(run({"bho", "list", "--xml"}).rc, 2);
}

TEST_F(BhoCommandTest, ChangesInSequence) {
    struct Step {
        std::vector<std::string> args;
        int rc;
        std::string said; // on stdout, or stderr when rc != 0
    };
    // The steps depend on one another: disabling the PDF helper moves its module to the backup
    // folder, so the search assistant, whose module has the same file name, can only be disabled
    // after the PDF helper is enabled again. The delete steps give the CLSID in lower case and
    // still find the entry.
    const Step steps[] = {
        {{"bho", "disable", kToolbar}, 2, "registered in both views; add /reg:32 or /reg:64"},
        {{"bho", "disable", kPdf}, 0, "Disabled " + kPdf + " (64-bit)"},
        {{"bho", "disable", kPdf}, 1, "is disabled already"},
        // Its module shares the PDF helper's file name, which is kept in the backup folder now.
        {{"bho", "disable", kSearch}, 1, "A module of the same file name is already kept"},
        {{"bho", "disable", "{DE30B0B0-0000-4000-8000-000000000022}"},
         1,
         "File in use can not proceed"},
        {{"bho", "enable", kPdf}, 0, "Enabled " + kPdf + " (64-bit)"},
        {{"bho", "disable", kSearch}, 0, "Disabled " + kSearch + " (32-bit)"},
        {{"bho", "enable", kSearch, "/reg:32"}, 0, "Enabled "},
        {{"bho", "delete", "{de30b0b0-0000-4000-8000-000000000013}"}, 1, ""}, // not confirmed
        {{"bho", "delete", "{de30b0b0-0000-4000-8000-000000000013}", "--yes"}, 0, "Deleted "},
        {{"bho", "delete", "{DE30B0B0-0000-4000-8000-000000000013}", "--yes"},
         1,
         "no browser helper object"},
        {{"bho", "disable"}, 2, "usage"},
    };
    for (const Step& s : steps) {
        // The trace names the subcommand and its first argument, or nothing when the step gives no
        // argument.
        SCOPED_TRACE(s.args[1] + " " + (s.args.size() > 2 ? s.args[2] : ""));
        const Outcome o = run(s.args);
        EXPECT_EQ(o.rc, s.rc) << o.out << o.err;
        // An empty expected text is found at position 0 in any output, so the unconfirmed delete
        // checks only its exit code.
        EXPECT_NE((s.rc == 0 ? o.out : o.err).find(s.said), std::string::npos) << o.out << o.err;
    }
    // Both helpers come back enabled under their own names and versions, and the deleted entry is
    // gone from the list.
    EXPECT_TRUE(listed("enabled\t64-bit\t" + kPdf + "\tDemo PDF Link Helper\t3.1.0.12"));
    EXPECT_TRUE(listed("enabled\t32-bit\t" + kSearch + "\tDemo Search Assistant\t2.7.4.0"));
    EXPECT_FALSE(listed("{DE30B0B0-0000-4000-8000-000000000013}"));
}

} // namespace
