#pragma once
// Finding the Wine prefixes of the current user: the plain ones ($WINEPREFIX, ~/.wine) and
// those the usual managers made (Bottles, Steam Proton, Lutris, Heroic, PlayOnLinux,
// CrossOver), each with a name the user knows it by.
//
// A prefix is a folder with a "system.reg" Wine registry file and a "drive_c" folder. Folders
// that are not (half made, unreadable, a symlink loop) are passed over without a word. Only
// the managers' own small files and the first lines of "system.reg" are read, never drive_c,
// so a home with a hundred prefixes is listed in a blink.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::platform {

// In the order prefixes are listed.
enum class PrefixManager { Wine, Bottles, Steam, Lutris, Heroic, PlayOnLinux, CrossOver };

// "Wine", "Bottles", "Steam Proton", "Lutris", "Heroic", "PlayOnLinux", "CrossOver".
std::string_view prefixManagerName(PrefixManager manager);
// The short word for machine-readable output: "wine", "bottles", "steam", ...
std::string_view prefixManagerId(PrefixManager manager);

struct FoundPrefix {
    std::string name; // unique among the prefixes found (ASCII case-insensitive)
    PrefixManager manager = PrefixManager::Wine;
    std::filesystem::path path;   // as found (not resolved through symlinks)
    std::string arch;             // "win32", "win64", or empty when system.reg does not say
    std::uintmax_t hiveBytes = 0; // system.reg, user.reg and userdef.reg together
    bool wineRunning = false;     // a Wine server uses the prefix now
};

// Where to look: the home folder and $WINEPREFIX.
struct DiscoveryPlaces {
    std::filesystem::path home;
    std::optional<std::filesystem::path> winePrefix;

    // $HOME and $WINEPREFIX of this process.
    static DiscoveryPlaces fromEnvironment();
};

// Every prefix found, each once (by its resolved folder), in manager order, then by name.
std::vector<FoundPrefix> discoverPrefixes(const DiscoveryPlaces& places);

// Why `dir` is not a Wine prefix ("it has no system.reg", ...); nothing when it is one.
std::optional<std::string> whyNotAPrefix(const std::filesystem::path& dir);

// The prefix of that name: exact first, else the one whose name matches ignoring ASCII case.
const FoundPrefix* findPrefixByName(const std::vector<FoundPrefix>& found, std::string_view name);

} // namespace lx::platform
