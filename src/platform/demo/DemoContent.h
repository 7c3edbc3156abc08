#pragma once
// The demo machine as built in memory, before anything is written: the three hive trees, the
// files of drive C:, the planted problems and the paths the content relies on.

#include "platform/demo/DemoMachine.h"
#include "platform/hive/RegTree.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lx::platform::demo {

// One expected problem: a line of planted.tsv.
struct PlantedProblem {
    int section = 0;
    std::string keyPath;   // as the scan composes it; for a configuration file the entry name
    std::string valueName; // for a configuration file the line index
    int view = 32;         // 32 or 64
    bool operator<(const PlantedProblem& o) const;
    bool operator==(const PlantedProblem& o) const = default;
};

struct DiskEntry {
    bool directory = false;
    std::string content; // files only
};

struct DemoContent {
    bool win64 = true;
    std::string userName;
    std::shared_ptr<RegKey> machine;     // \Registry\Machine -> system.reg
    std::shared_ptr<RegKey> user;        // \Registry\User\<SID> -> user.reg
    std::shared_ptr<RegKey> userDefault; // \Registry\User\.Default -> userdef.reg
    // Windows paths on C: ("C:\windows\win.ini"), keyed by their upper-cased form.
    std::map<std::string, std::pair<std::string, DiskEntry>> disk;
    std::vector<PlantedProblem> planted; // sorted, no duplicates
    // Values a correct scan must not report: each names an existing file in a spelling real
    // installers use. Sorted, no duplicates.
    std::vector<PlantedProblem> traps;
    std::vector<std::string> referenced; // files and folders that valid entries name
    std::vector<std::string> missing;    // paths the planted faults name; never created
    // Font files of the Wine installation the demo stands for: name -> bytes.
    std::map<std::string, std::string> wineFonts;
    std::size_t keyCount = 0; // all three hives, their root keys included
    std::size_t valueCount = 0;
};

inline constexpr const char* kUserSid = "S-1-5-21-0-0-0-1000";
inline constexpr const char* kDemoUser = "demo";
// Where the demo keeps the fonts of the Wine installation it stands for, below the machine.
inline constexpr const char* kDemoWineFonts = ".lumivex/wine-fonts";

DemoContent buildDemoContent(const DemoOptions& options);

// One line per problem, then one per trap: "<section>\t<key path>\t<value name>\t<view>\t<kind>\n"
// with kind "fault" or "trap" (for a trap, the section meant to read it).
std::string formatPlanted(const std::vector<PlantedProblem>& planted,
                          const std::vector<PlantedProblem>& traps = {});

} // namespace lx::platform::demo
