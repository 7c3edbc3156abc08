// Steam Proton: "steamapps/compatdata/<appid>/pfx" in each Steam library, named by the game's
// "appmanifest_<appid>.acf".

#include "platform/discovery/KeyValuesText.h"
#include "platform/discovery/PrefixCandidates.h"
#include "platform/files/SmallFile.h"

#include <algorithm>
#include <set>

namespace lx::platform {

namespace fs = std::filesystem;

namespace {

// Adds `dir` unless a folder already listed resolves to the same place.
void addOnce(std::vector<fs::path>& dirs, std::set<fs::path>& seen, const fs::path& dir) {
    std::error_code ec;
    const fs::path real = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(real, ec) || !seen.insert(real).second)
        return;
    dirs.push_back(dir);
}

std::optional<KeyValuesNode> readKeyValuesFile(const fs::path& file) {
    const auto text = readSmallFile(file, kManagerFileLimit);
    if (!text)
        return std::nullopt;
    return parseKeyValues(*text);
}

// The libraries listed by an installation, the installation's own folder first. The file has
// "<n>" { "path" "..." } entries; older ones "<n>" "path".
std::vector<fs::path> libraryFolders(const fs::path& install) {
    std::vector<fs::path> libraries{install};
    for (const char* where : {"steamapps/libraryfolders.vdf", "config/libraryfolders.vdf"}) {
        const auto root = readKeyValuesFile(install / where);
        if (!root)
            continue;
        const KeyValuesNode* list = root->child("libraryfolders");
        if (!list || !list->block)
            continue;
        for (const KeyValuesNode& entry : list->children) {
            if (entry.key.empty() || !std::all_of(entry.key.begin(), entry.key.end(),
                                                  [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            const fs::path path(entry.block ? entry.valueOf("path") : entry.value);
            if (path.is_absolute())
                libraries.push_back(path);
        }
        break;
    }
    return libraries;
}

std::string gameName(const std::vector<fs::path>& libraries, const std::string& appId) {
    for (const fs::path& library : libraries) {
        const auto manifest =
            readKeyValuesFile(library / "steamapps" / ("appmanifest_" + appId + ".acf"));
        if (!manifest)
            continue;
        if (const KeyValuesNode* state = manifest->child("AppState")) {
            std::string name = state->valueOf("name");
            if (!name.empty())
                return name;
        }
    }
    return "Steam app " + appId;
}

} // namespace

std::vector<PrefixCandidate> steamCandidates(const fs::path& home) {
    std::vector<fs::path> installs;
    std::set<fs::path> seenInstalls;
    for (const char* where : {".local/share/Steam", ".steam/steam", ".steam/root",
                              ".var/app/com.valvesoftware.Steam/.local/share/Steam",
                              ".var/app/com.valvesoftware.Steam/data/Steam"})
        addOnce(installs, seenInstalls, home / where);

    std::vector<fs::path> libraries;
    std::set<fs::path> seenLibraries;
    for (const fs::path& install : installs)
        for (const fs::path& library : libraryFolders(install))
            addOnce(libraries, seenLibraries, library);

    std::vector<PrefixCandidate> found;
    for (const fs::path& library : libraries) {
        for (const fs::path& game : subfolders(library / "steamapps" / "compatdata")) {
            const std::string appId = game.filename().string();
            if (appId.empty() || !std::all_of(appId.begin(), appId.end(),
                                              [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            found.push_back({gameName(libraries, appId), PrefixManager::Steam, game / "pfx"});
        }
    }
    return found;
}

} // namespace lx::platform
