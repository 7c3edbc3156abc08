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

std::vector<Finding> readPlanted(const fs::path& file) {
    std::vector<Finding> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::stringstream cols(line);
        std::string id, key, value, view;
        std::getline(cols, id, '\t');
        std::getline(cols, key, '\t');
        std::getline(cols, value, '\t');
        std::getline(cols, view, '\t');
        out.emplace_back(std::stoi(id), key, value, view);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<Finding> scanFindings() {
    std::vector<Finding> out;
    auto& problems = lx::common::ScanProblems();
    for (std::size_t i = 0; i < problems.Count(); ++i) {
        const auto* p = problems.At(i);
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

class DemoScan : public ::testing::TestWithParam<const char*> {};

// The scan of a demo machine reports exactly the faults its generator planted.
TEST_P(DemoScan, FindsExactlyThePlantedFaults) {
    fs::path dir = fs::temp_directory_path() /
                   ("lumivex-accept-" + std::to_string(::getpid()) + "-" + GetParam());
    fs::remove_all(dir);
    lx::platform::demo::DemoOptions options;
    options.arch = GetParam();
    auto made = lx::platform::demo::createDemoMachine(dir, options);
    ASSERT_TRUE(made.ok) << made.error;

    std::ostringstream out, err;
    lx::cli::Console io{out, err, [](const std::string&) { return false; }};
    int rc = lx::cli::runCli({"--machine", dir.string(), "scan", "--no-pause"}, io);
    EXPECT_EQ(rc, 1) << err.str();

    std::vector<Finding> planted = readPlanted(dir / ".lumivex/planted.tsv");
    std::vector<Finding> found = scanFindings();
    ASSERT_FALSE(planted.empty());
    std::vector<Finding> missed, extra;
    std::set_difference(planted.begin(), planted.end(), found.begin(), found.end(),
                        std::back_inserter(missed));
    std::set_difference(found.begin(), found.end(), planted.begin(), planted.end(),
                        std::back_inserter(extra));
    EXPECT_TRUE(missed.empty()) << "planted but not found:\n" << describe(missed);
    EXPECT_TRUE(extra.empty()) << "found but not planted:\n" << describe(extra);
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
    EXPECT_NE(out.str().find("    REG_"), std::string::npos) << out.str();
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Arches, DemoScan, ::testing::Values("win64", "win32"));

} // namespace
