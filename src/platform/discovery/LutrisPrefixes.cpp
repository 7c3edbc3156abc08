// Lutris: the "prefix" of each game's YAML file, named by the game's name in Lutris's game
// database ("pga.db") when it can be read, else by the file's own name.

#include "platform/discovery/PrefixCandidates.h"
#include "platform/discovery/YamlLookup.h"
#include "platform/files/SmallFile.h"

#include <map>
#include <memory>
#include <sqlite3.h>

namespace lx::platform {

namespace fs = std::filesystem;

namespace {

// configpath (the game file's name without ".yml") -> the game's name. Empty when the database
// is missing, locked, or not what Lutris writes; it is opened read-only and never changed.
std::map<std::string, std::string> gameNames(const fs::path& database) {
    std::map<std::string, std::string> names;
    std::error_code ec;
    if (!fs::is_regular_file(database, ec))
        return names;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    if (rc != SQLITE_OK)
        return names;
    sqlite3_busy_timeout(db.get(), 200);
    sqlite3_stmt* rawStatement = nullptr;
    if (sqlite3_prepare_v2(db.get(), "SELECT configpath, name FROM games", -1, &rawStatement,
                           nullptr) != SQLITE_OK)
        return names;
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(rawStatement,
                                                                         &sqlite3_finalize);
    for (int rows = 0; rows < 100000 && sqlite3_step(statement.get()) == SQLITE_ROW; ++rows) {
        const auto* config = sqlite3_column_text(statement.get(), 0);
        const auto* name = sqlite3_column_text(statement.get(), 1);
        if (config && name && *name)
            names.emplace(reinterpret_cast<const char*>(config),
                          reinterpret_cast<const char*>(name));
    }
    return names;
}

// "the-witcher-3-1612345678" -> "the-witcher-3": Lutris adds the time it made the file.
std::string configName(const fs::path& file) {
    std::string stem = file.stem().string();
    const auto dash = stem.rfind('-');
    if (dash != std::string::npos && dash > 0 && dash + 1 < stem.size() &&
        stem.find_first_not_of("0123456789", dash + 1) == std::string::npos)
        stem.resize(dash);
    return stem;
}

} // namespace

std::vector<PrefixCandidate> lutrisCandidates(const fs::path& home) {
    std::vector<PrefixCandidate> found;
    std::map<std::string, std::string> names;
    bool namesRead = false;
    for (const char* where : {".config/lutris/games", ".local/share/lutris/games"}) {
        for (const fs::path& file : filesEndingWith(home / where, ".yml")) {
            const auto text = readSmallFile(file, kManagerFileLimit);
            if (!text)
                continue;
            const auto prefix = yamlScalarAt(*text, {"game", "prefix"});
            if (!prefix || prefix->empty())
                continue;
            fs::path path(*prefix);
            if (prefix->rfind("~/", 0) == 0)
                path = home / prefix->substr(2);
            if (!path.is_absolute())
                continue;
            if (!namesRead) {
                names = gameNames(home / ".local/share/lutris/pga.db");
                namesRead = true;
            }
            const auto named = names.find(file.stem().string());
            found.push_back({named != names.end() ? named->second : configName(file),
                             PrefixManager::Lutris, path});
        }
    }
    return found;
}

} // namespace lx::platform
