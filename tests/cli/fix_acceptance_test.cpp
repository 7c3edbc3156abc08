#include "Common/ScanState.h"
#include "cli/Cli.h"
#include "cli/RegTool.h"
#include "platform/demo/DemoMachine.h"
#include "platform/machine/Machine.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFixQuestion = "Fix selected errors?";
constexpr const char* kRestorePointQuestion =
    "Restore point couldn't be created. Do you want to contine anyway?";

// A demo machine made for the test, and lumivex-cli run on it with scripted answers.
class FixCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("lumivex-fix-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        lx::platform::demo::DemoOptions options;
        options.arch = "win64";
        auto made = lx::platform::demo::createDemoMachine(dir_, options);
        ASSERT_TRUE(made.ok) << made.error;
    }
    void TearDown() override { fs::remove_all(dir_); }

    struct Run {
        int rc = 0;
        std::string out, err;
    };
    Run run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--machine", dir_.string()});
        std::ostringstream out, err;
        lx::cli::Console io{out, err, [this](const std::string& question) {
                                asked.push_back(question);
                                if (answers.empty())
                                    return false;
                                const bool yes = answers.front();
                                answers.pop_front();
                                return yes;
                            }};
        const int rc = lx::cli::runCli(args, io);
        return {rc, out.str(), err.str()};
    }
    std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::stringstream in(text);
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                out.push_back(line);
        return out;
    }
    void setFacts(const std::string& extra) {
        std::ofstream(dir_ / ".lumivex" / "facts", std::ios::app) << extra;
    }

    // A restored value is created anew, so it comes last among its key's values, as on
    // Windows: compare each key's value lines in name order, every byte of them kept.
    static std::string valuesInNameOrder(const std::string& output) {
        std::string result;
        std::vector<std::string> block;
        auto flush = [&] {
            if (!block.empty())
                std::sort(block.begin() + 1, block.end());
            for (const std::string& line : block)
                result += line + "\n";
            block.clear();
        };
        std::stringstream in(output);
        for (std::string line; std::getline(in, line);) {
            if (line.empty()) {
                flush();
                result += "\n";
            } else {
                block.push_back(line);
            }
        }
        flush();
        return result;
    }

    // Scans and returns the keys the registry problems touch (path, 64-bit view), and the
    // number of configuration-file problems.
    std::pair<std::set<std::pair<std::string, bool>>, int> scan() {
        const Run r = run({"scan", "--no-pause"});
        EXPECT_NE(r.rc, 2) << r.err;
        std::set<std::pair<std::string, bool>> keys;
        int config = 0;
        auto& problems = lx::common::ScanProblems();
        for (std::size_t i = 0; i < problems.Count(); ++i) {
            const auto* p = problems.At(i);
            if (p->Kind == lx::common::kProblemConfigLine)
                ++config;
            else
                keys.insert({p->RelatedKey.empty() ? p->KeyPath : p->RelatedKey, p->Wow64View});
        }
        return {keys, config};
    }
    std::string query(const std::set<std::pair<std::string, bool>>& keys) {
        // One opening of the machine for all the queries.
        std::string error;
        auto machine = lx::platform::Machine::open(dir_, {}, error);
        EXPECT_TRUE(machine) << error;
        std::string all;
        for (const auto& [path, view64] : keys) {
            std::ostringstream out, err;
            lx::cli::Console io{out, err, [](const std::string&) { return false; }};
            const int rc =
                lx::cli::runReg({"query", path, "/s", view64 ? "/reg:64" : "/reg:32"}, io);
            all += "== " + path + (view64 ? " (64)" : " (32)") + " rc " + std::to_string(rc) +
                   "\n" + valuesInNameOrder(out.str());
        }
        return all;
    }

    fs::path dir_;
    std::deque<bool> answers;
    std::vector<std::string> asked;
};

TEST_F(FixCli, FixYesBacksUpRepairsAndTheRegistryBackupBringsEverythingBack) {
    const auto [keys, config] = scan();
    ASSERT_FALSE(keys.empty());
    ASSERT_GT(config, 0);
    const std::string before = query(keys);

    const Run fixed = run({"fix", "--yes", "--no-pause"});
    ASSERT_EQ(fixed.rc, 0) << fixed.err;
    EXPECT_TRUE(asked.empty()); // --yes asks nobody

    const std::vector<std::string> backups = lines(run({"backup", "list"}).out);
    ASSERT_EQ(backups.size(), 2u) << run({"backup", "list"}).out;
    std::string bck;
    for (const std::string& row : backups) {
        EXPECT_EQ(row.rfind("LXB_", 0), 0u) << row;
        if (row.find(".bck\t") != std::string::npos)
            bck = row.substr(0, row.find('\t'));
    }
    ASSERT_FALSE(bck.empty());
    EXPECT_NE(run({"backup", "list"}).out.find(".bcr\t"), std::string::npos);

    const std::vector<std::string> points = lines(run({"restore-point", "list"}).out);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NE(points[0].find("Lumivex automatic restore point "), std::string::npos) << points[0];

    // No registry problem is left; configuration files were only backed up.
    const auto [keysAfter, configAfter] = scan();
    EXPECT_TRUE(keysAfter.empty()) << keysAfter.begin()->first;
    EXPECT_EQ(configAfter, config);
    EXPECT_NE(query(keys), before);

    ASSERT_EQ(run({"backup", "restore", bck}).rc, 0);
    EXPECT_EQ(query(keys), before);
    // Each backup restores once: the file is gone from the list.
    const std::vector<std::string> left = lines(run({"backup", "list"}).out);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_NE(left[0].find(".bcr\t"), std::string::npos);
    EXPECT_EQ(run({"backup", "delete", left[0].substr(0, left[0].find('\t'))}).rc, 0);
    EXPECT_TRUE(run({"backup", "list"}).out.empty());
    EXPECT_EQ(run({"backup", "restore", bck}).rc, 1);
}

TEST_F(FixCli, ARefusedAnswerStopsBeforeAnythingChanges) {
    struct Case {
        const char* name;
        const char* facts;
        std::deque<bool> answers;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"confirmation refused", "", {false}, {kFixQuestion}},
        {"restore point refused, user stops",
         "systemRestore=0\n",
         {true, false},
         {kFixQuestion, kRestorePointQuestion}},
    };
    const auto [keys, config] = scan();
    const std::string before = query(keys);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setFacts(c.facts);
        answers = c.answers;
        asked.clear();
        const Run r = run({"fix", "--no-pause"});
        EXPECT_EQ(r.rc, 1) << r.err;
        EXPECT_EQ(asked, c.asked);
        EXPECT_TRUE(run({"backup", "list"}).out.empty());
        EXPECT_TRUE(run({"restore-point", "list"}).out.empty());
        EXPECT_EQ(query(keys), before);
    }
}

TEST_F(FixCli, RestorePointCommands) {
    EXPECT_EQ(run({"restore-point", "create", "Before the update"}).rc, 0);
    const std::vector<std::string> points = lines(run({"restore-point", "list"}).out);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].rfind("1\t", 0), 0u) << points[0];
    EXPECT_NE(points[0].find("\tBefore the update"), std::string::npos) << points[0];
    EXPECT_EQ(run({"restore-point", "remove", "7"}).rc, 1);
    EXPECT_EQ(run({"restore-point", "remove", "1"}).rc, 0);
    EXPECT_TRUE(run({"restore-point", "list"}).out.empty());
    EXPECT_EQ(run({"restore-point", "frobnicate"}).rc, 2);

    setFacts("systemRestore=0\n");
    const Run refused = run({"restore-point", "create", "Off"});
    EXPECT_EQ(refused.rc, 1);
    EXPECT_NE(refused.err.find("restore-point: "), std::string::npos) << refused.err;
}

} // namespace
