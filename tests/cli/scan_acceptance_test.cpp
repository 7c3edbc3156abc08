/*
 * Checks the scanner end to end on generated demo machines. For each arch and seed pair the test
 * builds a machine, runs "scan" through runCli, and compares the problems left in the global
 * ScanProblems list with the faults the generator wrote to planted.tsv. Both sides become sorted
 * (section id, key path, value name, view) tuples, so std::set_difference can report what was
 * missed and what was extra. Trap rows from the same file must never show up among the findings. A
 * second test creates a machine with "machine create" and reads it back with "reg query".
 */
#include "Common/ScanState.h"
#include "cli/Cli.h"
#include "platform/demo/DemoMachine.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <tuple>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Finding = std::tuple<int, std::string, std::string, std::string>;

// The faults of planted.tsv, or with `traps` its traps.
std::vector<Finding> readPlanted(const fs::path& file, bool traps = false) {
    std::vector<Finding> out;
    std::ifstream in(file);
    std::string line;
    // Each data line holds tab-separated id, key, value, view and kind; empty lines and lines
    // starting with '#' are skipped.
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream cols(line);
        std::string id, key, value, view, kind;
        std::getline(cols, id, '\t');
        std::getline(cols, key, '\t');
        std::getline(cols, value, '\t');
        std::getline(cols, view, '\t');
        std::getline(cols, kind, '\t');
        // A row goes to the fault list unless its kind is exactly "trap", so a row with no kind
        // column counts as a fault. std::stoi throws on an id that is not a number, which fails
        // the test.
        if ((kind == "trap") == traps)
            out.emplace_back(std::stoi(id), key, value, view);
    }
    // Sorted because the caller compares lists with std::set_difference, which needs sorted input
    // on both sides.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<Finding> scanFindings() {
    std::vector<Finding> out;
    // ScanProblems is global and holds the problems of the last scan run in this process, so this
    // must be called right after runCli.
    auto& problems = lx::common::ScanProblems();
    for (std::size_t i = 0; i < problems.Count(); ++i) {
        const auto* p = problems.At(i);
        // Wow64View maps to "64" or "32", the same text as the planted file's view column, so
        // matching tuples compare equal.
        out.emplace_back(p->SectionId, p->KeyPath, p->ValueName, p->Wow64View ? "64" : "32");
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::string describe(const std::vector<Finding>& list) {
    std::string s;
    for (const auto& [id, key, value, view] : list)
        s += std::to_string(id) + "\t" + key + "\t" + value + "\t" + view + "\n";
    return s;
}

struct DemoCase {
    const char* arch;
    std::uint64_t seed;
};

class DemoScan : public ::testing::TestWithParam<DemoCase> {};

// The scan of a demo machine reports exactly the faults its generator planted, and none of the
// traps: entries that name existing files in the spellings real installers use.
TEST_P(DemoScan, FindsExactlyThePlantedFaultsAndNoTrap) {
    const DemoCase c = GetParam();
    // The pid, arch and seed in the name keep concurrent runs and the four parameter sets apart;
    // remove_all clears anything an earlier crashed run left behind.
    fs::path dir = fs::temp_directory_path() / ("lumivex-accept-" + std::to_string(::getpid()) +
                                                "-" + c.arch + "-" + std::to_string(c.seed));
    fs::remove_all(dir);
    lx::platform::demo::DemoOptions options;
    options.arch = c.arch;
    options.seed = c.seed;
    auto made = lx::platform::demo::createDemoMachine(dir, options);
    ASSERT_TRUE(made.ok) << made.error;

    std::ostringstream out, err;
    lx::cli::Console io{out, err, [](const std::string&) { return false; }};
    int rc = lx::cli::runCli({"--machine", dir.string(), "scan"}, io);
    // Because faults were planted, the scan is expected to exit with 1, not 0.
    EXPECT_EQ(rc, 1) << err.str();

    std::vector<Finding> planted = readPlanted(dir / ".lumivex/planted.tsv");
    std::vector<Finding> found = scanFindings();
    // An unreadable planted.tsv also yields an empty list, which would leave both differences
    // empty; this guard stops that from passing.
    ASSERT_FALSE(planted.empty());
    std::vector<Finding> missed, extra;
    std::set_difference(planted.begin(), planted.end(), found.begin(), found.end(),
                        std::back_inserter(missed));
    std::set_difference(found.begin(), found.end(), planted.begin(), planted.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(missed.empty()) << "planted but not found:\n" << describe(missed);
    EXPECT_TRUE(extra.empty()) << "found but not planted:\n" << describe(extra);

    // A trap is reported when any section, in any view, lists its value.
    const std::vector<Finding> traps = readPlanted(dir / ".lumivex/planted.tsv", true);
    // The same reasoning as above: no traps read would let the check below pass on nothing.
    ASSERT_FALSE(traps.empty());
    std::vector<Finding> sprung;
    // Only key path and value name are compared, so a trap reported under any section or view
    // counts as sprung.
    for (const auto& t : traps)
        for (const auto& f : found)
            if (std::get<1>(f) == std::get<1>(t) && std::get<2>(f) == std::get<2>(t))
                sprung.push_back(f);
    EXPECT_TRUE(sprung.empty()) << "traps reported:\n" << describe(sprung);
    // The printed total must equal the number of entries in ScanProblems.
    EXPECT_NE(out.str().find("Total: " + std::to_string(found.size()) + " problems"),
              std::string::npos);
    fs::remove_all(dir);
}

TEST(DemoMachineCli, CreatesAMachineThatRegQueryReads) {
    fs::path dir = fs::temp_directory_path() / ("lumivex-demo-cli-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    std::ostringstream out, err;
    lx::cli::Console io{out, err, [](const std::string&) { return false; }};
    ASSERT_EQ(lx::cli::runCli({"machine", "create", dir.string(), "--arch", "win32"}, io), 0)
        << err.str();
    EXPECT_TRUE(fs::exists(dir / ".lumivex/planted.tsv"));
    // A second create without --force leaves the machine alone.
    EXPECT_EQ(lx::cli::runCli({"machine", "create", dir.string()}, io), 2);

    // Clears what the create commands printed, so the searches below see only the query's output.
    out.str("");
    EXPECT_EQ(lx::cli::runCli({"--machine", dir.string(), "reg", "query",
                               "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
                              io),
              0)
        << err.str();
    EXPECT_NE(
        out.str().find("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\n"),
        std::string::npos)
        << out.str();
    // At least one indented value line in reg.exe's layout shows the Run key came back with
    // values.
    EXPECT_NE(out.str().find("    REG_"), std::string::npos) << out.str();
    fs::remove_all(dir);
}

// The name generator turns each pair into a test name such as win64_seed1.
INSTANTIATE_TEST_SUITE_P(ArchesAndSeeds, DemoScan,
                         ::testing::Values(DemoCase{"win64", 1}, DemoCase{"win32", 1},
                                           DemoCase{"win64", 7}, DemoCase{"win32", 42}),
                         [](const auto& info) {
                             return std::string(info.param.arch) + "_seed" +
                                    std::to_string(info.param.seed);
                         });

} // namespace
