#include "Common/ScanState.h"
#include "Common/SharedAppFolder.h"
#include "Common/StatKeys.h"
#include "cli/Cli.h"
#include "cli/RegTool.h"
#include "platform/demo/DemoMachine.h"
#include "platform/machine/Machine.h"
#include "platform/text/Encoding.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <tuple>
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
    // A file the listing no longer shows is no backup to restore.
    EXPECT_EQ(run({"backup", "restore", bck}).rc, 2);
}

// With "Load on startup" the program's own Run entry names its program file, which the program
// folder of every machine holds: no scan reports it.
TEST_F(FixCli, TheProgramsOwnStartupEntryIsNoProblem) {
    const std::string run_ = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    ASSERT_EQ(run({"reg", "add", run_, "/v", "Lumivex", "/d",
                   "C:\\Program Files (x86)\\Nordavin\\Lumivex\\Lumivex.exe", "/f"})
                  .rc,
              0);
    const Run scanned = run({"scan", "--sections", "8", "--no-pause", "--json"});
    EXPECT_NE(scanned.rc, 2) << scanned.err;
    EXPECT_EQ(scanned.out.find("\"Lumivex\""), std::string::npos) << scanned.out;
    EXPECT_TRUE(fs::exists(dir_ / "drive_c" / "Program Files (x86)" / "Nordavin" / "Lumivex" /
                           "Lumivex.exe"));
}

// Scans and fixes on the command line show on the home page as the window's do: the last scan's
// time, the errors found, and as fixed only the deletions that worked.
TEST_F(FixCli, TheCommandLineKeepsTheHomePageFigures) {
    const auto figures = [this] {
        std::string error;
        auto machine = lx::platform::Machine::open(dir_, {}, error);
        EXPECT_TRUE(machine) << error;
        const lx::common::StatFile stats = lx::common::MachineStatFile();
        using namespace lx::common;
        return std::tuple{stats.StatReadText(LUMIVEX_MAIN_SECTION, LAST_SCAN_TIME, ""),
                          stats.StatReadInt(LUMIVEX_MAIN_SECTION, FOUND_ERRORS_COUNT, 0),
                          stats.StatReadInt(LUMIVEX_MAIN_SECTION, FIXED_ERRORS_COUNT, 0)};
    };
    const Run scanned = run({"scan", "--no-pause"});
    const auto found = static_cast<std::int64_t>(lx::common::ScanProblems().Count());
    ASSERT_GT(found, 0);
    const auto [last, foundCount, fixedCount] = figures();
    EXPECT_FALSE(last.empty());
    EXPECT_EQ(foundCount, found);
    EXPECT_EQ(fixedCount, 0);

    const Run fixed = run({"fix", "--yes", "--no-pause"});
    ASSERT_EQ(fixed.rc, 0) << fixed.err;
    const std::size_t at = fixed.out.find("Fixed ");
    ASSERT_NE(at, std::string::npos) << fixed.out;
    const auto [lastAfter, foundAfter, fixedAfter] = figures();
    EXPECT_EQ(foundAfter, 2 * found);
    EXPECT_EQ(fixedAfter, std::stoll(fixed.out.substr(at + 6)));
    EXPECT_GT(fixedAfter, 0);
}

// Settings stored with another type than their own: the command says why and stops; nothing
// is deleted, and the process does not end in an uncaught error.
TEST_F(FixCli, ASettingOfTheWrongTypeStopsTheFixWithItsError) {
    const auto [keys, config] = scan();
    const std::string before = query(keys);
    const std::string options = "HKCU\\Software\\Nordavin\\Lumivex\\Options";
    ASSERT_EQ(
        run({"reg", "add", options, "/v", "backup_folder", "/t", "REG_DWORD", "/d", "1", "/f"}).rc,
        0);
    const Run r = run({"fix", "--yes", "--no-pause"});
    EXPECT_EQ(r.rc, 2);
    EXPECT_NE(r.err.find("nothing was deleted"), std::string::npos) << r.err;
    EXPECT_EQ(query(keys), before);
}

// The first line where two texts differ, with its neighbours, for a readable failure.
std::string firstDifference(const std::string& a, const std::string& b) {
    std::stringstream ia(a), ib(b);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(ia, la));
        const bool moreB = static_cast<bool>(std::getline(ib, lb));
        if (!moreA && !moreB)
            return "equal";
        if (!moreA || !moreB || la != lb)
            return "line " + std::to_string(line) + ":\n  before: " + (moreA ? la : "(end)") +
                   "\n  after:  " + (moreB ? lb : "(end)");
    }
}

// The whole path on a demo registry that holds names and data in several scripts: the repair
// deletes keys in Cyrillic, CJK, Greek and emoji with the faults' key trees, and restoring its
// backup gives every root back byte for byte, in both views.
TEST_F(FixCli, RestoringTheBackupGivesTheRegistryBackByteForByte) {
    const auto exportAll = [this] {
        std::string all;
        for (const char* root : {"HKLM", "HKCU", "HKU"})
            for (const char* view : {"/reg:32", "/reg:64"}) {
                const fs::path file = dir_ / "all.reg";
                EXPECT_EQ(run({"reg", "export", root, file.string(), "/y", view}).rc, 0);
                std::ifstream in(file, std::ios::binary);
                all += std::string(root) + view + "\n" +
                       std::string(std::istreambuf_iterator<char>(in), {});
            }
        // The UTF-16 files, read a unit at a time as their text, for readable differences.
        std::u16string units(all.size() / 2, u'\0');
        std::memcpy(units.data(), all.data(), units.size() * 2);
        return lx::text::utf16ToUtf8(units) + (all.size() % 2 ? all.substr(all.size() - 1) : "");
    };
    const std::string inTree =
        "HKCR\\CLSID\\{DE30F000-0000-4000-8000-000000000032}\\DefaultIcon\\Ключ";
    ASSERT_EQ(run({"reg", "query", inTree, "/v", "имя"}).rc, 0);
    run({"scan", "--no-pause"});
    const std::string before = exportAll();

    const Run fixed = run({"fix", "--yes", "--no-pause"});
    ASSERT_EQ(fixed.rc, 0) << fixed.out << fixed.err;
    EXPECT_EQ(run({"reg", "query", inTree}).rc, 1);
    EXPECT_NE(exportAll(), before);

    std::string bck;
    for (const std::string& row : lines(run({"backup", "list"}).out))
        if (row.find(".bck\t") != std::string::npos)
            bck = row.substr(0, row.find('\t'));
    ASSERT_FALSE(bck.empty());
    ASSERT_EQ(run({"backup", "restore", bck}).rc, 0);
    const Run back = run({"reg", "query", inTree, "/v", "имя"});
    EXPECT_NE(back.out.find("имя    REG_SZ    Привет"), std::string::npos) << back.out;
    const std::string after = exportAll();
    EXPECT_TRUE(after == before) << firstDifference(before, after);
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
