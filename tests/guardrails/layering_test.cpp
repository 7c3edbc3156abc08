// The include rules of docs/ARCHITECTURE.md, checked over every source file under src/: no
// include goes up the layers, and Qt headers stand only in user-interface folders. The rules go
// by folder pattern, so a new folder (src/<x>/ui, src/platform/<x>, another engine folder) is
// covered without an edit here.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lx::guardrails {
namespace {

namespace fs = std::filesystem;

// Includes the layers allow although they cross them: {including folder, included folder}.
const std::set<std::pair<std::string, std::string>> kAllowedIncludes = {};
// Engine folders that may include Qt headers: the live-update document is read with QtCore's
// XML reader.
const std::set<std::string> kQtEngineFolders = {"shell/liveupdate"};

// User-interface folders that are not called ui, with the engine folder each belongs to.
const std::vector<std::pair<std::string, std::string>> kNamedUiFolders = {
    {"regedit", ""}, {"shell/settings", "shell"}, {"scan/results", "scan"}};

// Ranks: a folder includes folders of its own rank or lower.
constexpr int kEngineTop = 22;
constexpr int kCli = 30;
constexpr int kUiBase = 40; // shell/ui: the main window and page framework
constexpr int kUi = 41;

bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

std::vector<std::string> split(const std::string& folder) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= folder.size()) {
        const std::size_t slash = folder.find('/', start);
        parts.push_back(folder.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

// The engine folder a user-interface folder belongs to ("" for none); nothing for a folder
// that is not a user-interface folder.
std::optional<std::string> uiOwner(const std::string& folder) {
    for (const auto& [ui, owner] : kNamedUiFolders)
        if (folder == ui || startsWith(folder, ui + "/"))
            return owner;
    const std::vector<std::string> parts = split(folder);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (parts[i] != "ui")
            continue;
        std::string owner;
        for (std::size_t j = 0; j < i; ++j)
            owner += (j ? "/" : "") + parts[j];
        return owner;
    }
    return std::nullopt;
}

int engineRank(const std::string& folder) {
    const std::vector<std::string> parts = split(folder);
    if (parts[0] == "platform") {
        const std::string sub = parts.size() > 1 ? parts[1] : "";
        if (sub == "text" || sub == "win32")
            return 0;
        // Readers of file formats over bytes (Wine's hive text, PE resources) and the file table.
        if (sub == "hive" || sub == "files" || sub == "pe")
            return 1;
        if (sub == "registry")
            return 2;
        if (sub == "system")
            return 3;
        if (sub == "machine")
            return 4;
        return 5; // demo, discovery and any new platform folder
    }
    if (parts[0] == "Common")
        return folder == "Common" ? 10 : folder == "Common/scanners" ? 12 : 11;
    if (folder == "cli")
        return kCli;
    if (folder == "shell" || folder == "backup" || folder == "SystemRestore")
        return 20;
    if (folder == "scan" || folder == "defrag" || folder == "shell/liveupdate")
        return 21;
    return kEngineTop; // tools, manager, BHOManager and any new engine folder
}

int rankOf(const std::string& folder) {
    if (const auto owner = uiOwner(folder))
        return folder == "shell/ui" ? kUiBase : kUi;
    return engineRank(folder);
}

bool isUi(const std::string& folder) {
    return uiOwner(folder).has_value();
}

// Why `from` may not include a header of `to`; nothing when it may.
std::optional<std::string> includeViolation(const std::string& from, const std::string& to) {
    if (from == to || kAllowedIncludes.count({from, to}))
        return std::nullopt;
    if (rankOf(to) > rankOf(from))
        return "goes up the layers";
    // A page sees its own engine folder and what lies below it, not the engine above it.
    if (const auto owner = uiOwner(from); owner && !isUi(to)) {
        const int ceiling = owner->empty() ? kEngineTop : engineRank(*owner);
        if (engineRank(to) > ceiling)
            return "a page includes engine above its own folder";
    }
    return std::nullopt;
}

bool qtAllowed(const std::string& folder) {
    return isUi(folder) || kQtEngineFolders.count(folder) > 0;
}

TEST(Layering, RulesByFolderPattern) {
    const struct Case {
        const char* from;
        const char* to;
        bool allowed;
    } cases[] = {
        {"Common", "platform/registry", true},
        {"platform/registry", "Common", false},
        {"platform/machine", "platform/registry", true},
        {"platform/registry", "platform/machine", false},
        {"platform/pe", "platform/text", true},
        {"platform/demo", "platform/pe", true},
        {"platform/system", "platform/pe", true}, // the version calls read PE resources
        {"platform/pe", "platform/registry", false},
        {"scan", "backup", true},
        {"backup", "scan", false},
        {"backup/ui", "scan", false}, // the backups page's engine lives in backup
        {"backup/ui", "backup", true},
        {"scan/ui", "Common/scanners", true},
        {"Common", "Common/scanners", false},
        {"cli", "tools", true},
        {"tools", "cli", false},
        {"cli", "scan/ui", false},
        {"scan", "scan/ui", false},
        {"manager", "shell", true},
        {"manager/ui", "manager", true},
        {"BHOManager/ui", "shell/ui", true},
        {"BHOManager", "BHOManager/ui", false},
        {"shell/ui", "scan/ui", false},
        {"shell/settings", "regedit", true},
        {"tools/ui", "shell/settings", true},
        {"regedit", "shell/ui", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(!includeViolation(c.from, c.to).has_value(), c.allowed)
            << c.from << " -> " << c.to;
    for (const auto& [folder, allowed] :
         std::vector<std::pair<std::string, bool>>{{"scan/ui", true},
                                                   {"manager/ui", true},
                                                   {"regedit", true},
                                                   {"shell/liveupdate", true},
                                                   {"shell", false},
                                                   {"platform/pe", false},
                                                   {"cli", false}})
        EXPECT_EQ(qtAllowed(folder), allowed) << folder;
}

TEST(Layering, SourcesKeepTheRules) {
    const fs::path src = fs::path(LUMIVEX_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    const std::regex qtHeader(R"(^Q[A-Za-z]|^Qt[A-Za-z]*/)");
    std::vector<std::string> violations;
    std::size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp"))
            continue;
        ++files;
        const std::string rel = fs::relative(entry.path(), src).generic_string();
        const std::string folder = fs::path(rel).parent_path().generic_string();
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (!std::regex_search(line, m, include))
                continue;
            const std::string header = m[2];
            const std::string where = rel + ":" + std::to_string(number) + ": ";
            if (m[1] == "<") {
                if (std::regex_search(header, qtHeader) && !qtAllowed(folder))
                    violations.push_back(where + "Qt header <" + header +
                                         "> outside a user-interface folder");
                continue;
            }
            const std::string to = fs::path(header).parent_path().generic_string();
            if (to.empty() || !fs::is_directory(src / to))
                continue; // beside the file, or generated
            if (const auto why = includeViolation(folder, to))
                violations.push_back(where + "\"" + header + "\" " + *why);
        }
    }
    EXPECT_GT(files, 100u);
    std::string report;
    for (const std::string& v : violations)
        report += v + "\n";
    EXPECT_TRUE(violations.empty()) << report;
}

} // namespace
} // namespace lx::guardrails
