#include "platform/discovery/PrefixDiscovery.h"

#include "platform/discovery/PrefixCandidates.h"
#include "platform/discovery/YamlLookup.h"
#include "platform/files/SmallFile.h"
#include "platform/machine/HiveFileHeader.h"
#include "platform/machine/WineServer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <sys/stat.h>

namespace lx::platform {

namespace fs = std::filesystem;

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Folders named by themselves: Heroic, PlayOnLinux, CrossOver.
void addFolderPrefixes(std::vector<PrefixCandidate>& out, PrefixManager manager,
                       const fs::path& dir) {
    for (const fs::path& prefix : subfolders(dir))
        out.push_back({prefix.filename().string(), manager, prefix});
}

void addBottles(std::vector<PrefixCandidate>& out, const fs::path& dir) {
    for (const fs::path& bottle : subfolders(dir)) {
        std::string name;
        if (const auto text = readSmallFile(bottle / "bottle.yml", kManagerFileLimit))
            name = yamlScalarAt(*text, {"Name"}).value_or("");
        out.push_back(
            {name.empty() ? bottle.filename().string() : name, PrefixManager::Bottles, bottle});
    }
}

std::vector<PrefixCandidate> candidates(const DiscoveryPlaces& places) {
    std::vector<PrefixCandidate> out;
    const fs::path& home = places.home;
    if (places.winePrefix && places.winePrefix->is_absolute()) {
        std::string name = places.winePrefix->filename().string();
        if (name.empty())
            name = places.winePrefix->parent_path().filename().string();
        out.push_back({name, PrefixManager::Wine, *places.winePrefix});
    }
    if (!home.empty()) {
        out.push_back({"Default Wine prefix", PrefixManager::Wine, home / ".wine"});
        addBottles(out, home / ".local/share/bottles/bottles");
        addBottles(out, home / ".var/app/com.usebottles.bottles/data/bottles/bottles");
        for (PrefixCandidate& c : steamCandidates(home))
            out.push_back(std::move(c));
        for (PrefixCandidate& c : lutrisCandidates(home))
            out.push_back(std::move(c));
        addFolderPrefixes(out, PrefixManager::Heroic, home / "Games/Heroic/Prefixes");
        addFolderPrefixes(out, PrefixManager::Heroic, home / "Games/Heroic/Prefixes/default");
        addFolderPrefixes(out, PrefixManager::PlayOnLinux, home / ".PlayOnLinux/wineprefix");
        addFolderPrefixes(out, PrefixManager::CrossOver, home / ".cxoffice");
    }
    return out;
}

std::uintmax_t hiveBytes(const fs::path& dir) {
    std::uintmax_t total = 0;
    for (const char* hive : {"system.reg", "user.reg", "userdef.reg"}) {
        struct stat st {};
        if (::stat((dir / hive).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            total += static_cast<std::uintmax_t>(st.st_size);
    }
    return total;
}

// The header of system.reg, or why the folder is no prefix.
std::optional<HiveHeader> prefixHeader(const fs::path& dir, std::string& why) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        why = "it cannot be opened";
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode)) {
        why = "it is not a folder";
        return std::nullopt;
    }
    if (::stat((dir / "system.reg").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "it has no system.reg registry file";
        return std::nullopt;
    }
    if (::stat((dir / "drive_c").c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = "it has no drive_c folder";
        return std::nullopt;
    }
    std::string error;
    auto header = readHiveFileHeader(dir / "system.reg", error);
    if (!header)
        why = "its system.reg is not a readable Wine registry file";
    return header;
}

} // namespace

std::string_view prefixManagerName(PrefixManager manager) {
    switch (manager) {
    case PrefixManager::Wine:
        return "Wine";
    case PrefixManager::Bottles:
        return "Bottles";
    case PrefixManager::Steam:
        return "Steam Proton";
    case PrefixManager::Lutris:
        return "Lutris";
    case PrefixManager::Heroic:
        return "Heroic";
    case PrefixManager::PlayOnLinux:
        return "PlayOnLinux";
    case PrefixManager::CrossOver:
        return "CrossOver";
    }
    return "Wine";
}

std::string_view prefixManagerId(PrefixManager manager) {
    switch (manager) {
    case PrefixManager::Wine:
        return "wine";
    case PrefixManager::Bottles:
        return "bottles";
    case PrefixManager::Steam:
        return "steam";
    case PrefixManager::Lutris:
        return "lutris";
    case PrefixManager::Heroic:
        return "heroic";
    case PrefixManager::PlayOnLinux:
        return "playonlinux";
    case PrefixManager::CrossOver:
        return "crossover";
    }
    return "wine";
}

DiscoveryPlaces DiscoveryPlaces::fromEnvironment() {
    DiscoveryPlaces places;
    if (const char* home = std::getenv("HOME"); home && *home)
        places.home = home;
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        places.winePrefix = fs::path(prefix);
    return places;
}

std::vector<fs::path> subfolders(const fs::path& dir, std::size_t limit) {
    std::vector<fs::path> out;
    std::error_code ec;
    fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator() && out.size() < limit; it.increment(ec))
        if (std::error_code typeEc; it->is_directory(typeEc))
            out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<fs::path> filesEndingWith(const fs::path& dir, std::string_view suffix,
                                      std::size_t limit) {
    std::vector<fs::path> out;
    std::error_code ec;
    fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::directory_iterator() && out.size() < limit; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() > suffix.size() && name.ends_with(suffix))
            out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> whyNotAPrefix(const fs::path& dir) {
    std::string why;
    if (prefixHeader(dir, why))
        return std::nullopt;
    return why;
}

std::vector<FoundPrefix> discoverPrefixes(const DiscoveryPlaces& places) {
    std::vector<FoundPrefix> found;
    std::set<fs::path> seen;
    for (PrefixCandidate& c : candidates(places)) {
        std::string why;
        const auto header = prefixHeader(c.path, why);
        if (!header)
            continue;
        std::error_code ec;
        const fs::path real = fs::canonical(c.path, ec);
        if (ec || !seen.insert(real).second)
            continue;
        FoundPrefix prefix;
        prefix.name = std::move(c.name);
        prefix.manager = c.manager;
        prefix.path = std::move(c.path);
        prefix.arch = header->arch;
        prefix.hiveBytes = hiveBytes(prefix.path);
        prefix.wineRunning = wineServerRunning(prefix.path);
        found.push_back(std::move(prefix));
    }
    std::stable_sort(found.begin(), found.end(), [](const FoundPrefix& a, const FoundPrefix& b) {
        if (a.manager != b.manager)
            return a.manager < b.manager;
        return lower(a.name) < lower(b.name);
    });
    // Names must tell prefixes apart: they are what "--machine NAME" accepts.
    std::set<std::string> taken;
    for (FoundPrefix& prefix : found) {
        if (prefix.name.empty())
            prefix.name = prefix.path.filename().string();
        std::string name = prefix.name;
        if (taken.count(lower(name)))
            name = prefix.name + " (" + std::string(prefixManagerName(prefix.manager)) + ")";
        const std::string base = name;
        for (int n = 2; taken.count(lower(name)); ++n)
            name = base + " " + std::to_string(n);
        taken.insert(lower(name));
        prefix.name = std::move(name);
    }
    return found;
}

const FoundPrefix* findPrefixByName(const std::vector<FoundPrefix>& found, std::string_view name) {
    for (const FoundPrefix& prefix : found)
        if (prefix.name == name)
            return &prefix;
    const std::string wanted = lower(name);
    for (const FoundPrefix& prefix : found)
        if (lower(prefix.name) == wanted)
            return &prefix;
    return nullptr;
}

} // namespace lx::platform
