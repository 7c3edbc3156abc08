// Finding the Wine prefixes of a home folder made in the test: one of each manager, named by
// the manager's own files, and the folders that only look like prefixes.

#include "FakeHome.h"
#include "platform/discovery/MachineNames.h"
#include "platform/discovery/PrefixDiscovery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <tuple>

namespace lx::platform::test {
namespace {

using Row = std::tuple<std::string, std::string, std::string, std::string>;

// Rows flatten a prefix into four strings, so gmock can compare whole found and expected lists
// regardless of order.
Row row(const std::string& name, std::string_view manager, const fs::path& path,
        const std::string& arch) {
    return {name, std::string(manager), path.string(), arch};
}

std::vector<Row> rowsOf(const std::vector<FoundPrefix>& found) {
    std::vector<Row> rows;
    for (const FoundPrefix& p : found)
        rows.push_back(row(p.name, prefixManagerId(p.manager), p.path, p.arch));
    return rows;
}

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

DiscoveryPlaces placesOf(const FakeHome& home) {
    return DiscoveryPlaces{home.home, home.winePrefix};
}

TEST(PrefixDiscovery, ListsExactlyTheRealPrefixesWithTheirNames) {
    FakeHome home;
    home.buildEveryManager();
    std::vector<Row> expected;
    for (const ExpectedPrefix& e : home.expected)
        expected.push_back(row(e.name, e.manager, e.path, e.arch));
    // permissions none does not stop root, so only then is the locked folder also a real prefix.
    if (home.lockedIsReadable())
        expected.push_back(row("Locked", "crossover", home.home / ".cxoffice/Locked", "win64"));

    // (A pipe in place of a hive would hang here if discovery waited for a writer.)
    const auto found = discoverPrefixes(placesOf(home));
    EXPECT_THAT(rowsOf(found), ::testing::UnorderedElementsAreArray(expected));

    // Managers in their fixed order, names in order within each.
    for (std::size_t i = 1; i < found.size(); ++i) {
        // The manager enum gives the fixed order; ASSERT stops at the first misplacement instead
        // of reporting every later one.
        ASSERT_LE(found[i - 1].manager, found[i].manager) << found[i].name;
        if (found[i - 1].manager == found[i].manager) {
            // The names must strictly increase, ignoring case, so two prefixes of one manager may
            // not share a name.
            EXPECT_LT(lower(found[i - 1].name), lower(found[i].name));
        }
    }
    EXPECT_EQ(found.front().manager, PrefixManager::Wine);
    EXPECT_EQ(found.back().manager, PrefixManager::CrossOver);

    // The size is that of the three hive files.
    const FoundPrefix* portal = findPrefixByName(found, "Portal 2");
    ASSERT_TRUE(portal);
    std::uintmax_t bytes = 0;
    // hiveBytes must equal the sum of the three hive files' sizes.
    for (const char* hive : {"system.reg", "user.reg", "userdef.reg"})
        bytes += fs::file_size(portal->path / hive);
    EXPECT_EQ(portal->hiveBytes, bytes);
    EXPECT_GT(bytes, 0u);
    EXPECT_FALSE(portal->wineRunning);
}

TEST(PrefixDiscovery, SaysWhichPrefixAWineServerUses) {
    FakeHome home;
    home.prefix(home.home / ".wine", "Default Wine prefix", "wine");
    home.prefix(home.home / ".PlayOnLinux/wineprefix/Other", "Other", "playonlinux");
    // Only .wine gets a lock-holding child, so only it may be reported as running.
    home.startWineServer(home.home / ".wine");
    const auto found = discoverPrefixes(placesOf(home));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(findPrefixByName(found, "Default Wine prefix")->wineRunning);
    EXPECT_FALSE(findPrefixByName(found, "Other")->wineRunning);
    home.stopWineServer();
    // Wine sorts before PlayOnLinux, so front() is .wine again, now with no server.
    EXPECT_FALSE(discoverPrefixes(placesOf(home)).front().wineRunning);
}

// When the WINEPREFIX path names ~/.wine, with or without a trailing slash, the folder is listed
// once under ".wine". When it is unset, relative or missing, the folder keeps the default name.
// There is always exactly one entry.
TEST(PrefixDiscovery, ListsAFolderReachedTwiceOnceUnderItsFirstName) {
    FakeHome home;
    home.prefix(home.home / ".wine", "x", "wine");
    struct Case {
        std::optional<fs::path> winePrefix;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {home.home / ".wine", {".wine"}},
        {home.home / ".wine/", {".wine"}},
        {std::nullopt, {"Default Wine prefix"}},
        {fs::path("relative/.wine"), {"Default Wine prefix"}},
        {home.home / "missing", {"Default Wine prefix"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.winePrefix ? c.winePrefix->string() : "(unset)");
        std::vector<std::string> names;
        for (const FoundPrefix& p : discoverPrefixes({home.home, c.winePrefix}))
            names.push_back(p.name);
        EXPECT_EQ(names, c.names);
    }
}

// Without a usable database row, the name comes from the config file name with its trailing
// "-digits" removed: "the-witcher-3-1612345678" gives "the-witcher-3".
TEST(PrefixDiscovery, NamesLutrisGamesByTheirFileWhenTheDatabaseCannotBeRead) {
    FakeHome home;
    home.prefix(home.home / "Games/witcher3", "-", "lutris");
    writeText(home.home / ".config/lutris/games/the-witcher-3-1612345678.yml",
              "game:\n  prefix: " + (home.home / "Games/witcher3").string() + "\n");
    const fs::path db = home.home / ".local/share/lutris/pga.db";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string name;
    };
    // The cases run in order, and each make replaces what the previous one left; the first relies
    // on no database existing yet.
    const Case cases[] = {
        {"no database", [] {}, "the-witcher-3"},
        {"not a database", [&] { writeText(db, "not sqlite at all"); }, "the-witcher-3"},
        {"another table",
         [&] {
             fs::remove(db);
             sqlite3* h = nullptr;
             sqlite3_open(db.c_str(), &h);
             sqlite3_exec(h, "CREATE TABLE other (x);", nullptr, nullptr, nullptr);
             sqlite3_close(h);
         },
         "the-witcher-3"},
        {"the game's row",
         [&] {
             fs::remove(db);
             // The row's configpath matches the yml file name, so this time the database name is
             // used.
             FakeHome::writeLutrisDatabase(db, {{"the-witcher-3-1612345678", "The Witcher 3"}});
         },
         "The Witcher 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const auto found = discoverPrefixes({home.home, std::nullopt});
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].name, c.name);
    }
}

TEST(PrefixDiscovery, AnEmptyOrMissingHomeHasNoPrefixes) {
    FakeHome home;
    EXPECT_TRUE(discoverPrefixes({home.home, std::nullopt}).empty());
    EXPECT_TRUE(discoverPrefixes({home.home / "missing", std::nullopt}).empty());
    // An empty home, a missing home and an empty path all yield no prefixes rather than an error.
    EXPECT_TRUE(discoverPrefixes({fs::path(), std::nullopt}).empty());
}

TEST(PrefixDiscovery, TellsWhyAFolderIsNoPrefix) {
    FakeHome home;
    home.buildFaults();
    home.prefix(home.home / "real", "real", "wine");
    writeText(home.home / "file.txt", "x");
    struct Case {
        fs::path dir;
        std::optional<std::string> why;
    };
    const Case cases[] = {
        {home.home / "real", std::nullopt},
        {home.home / "missing", "it cannot be opened"},
        {home.home / "file.txt", "it is not a folder"},
        {home.home / ".PlayOnLinux/wineprefix/HalfMade", "it has no drive_c folder"},
        {home.home / ".local/share/bottles/bottles/empty", "it has no system.reg registry file"},
        {home.home / "Games/Heroic/Prefixes/OddFile", "it has no system.reg registry file"},
        {home.home / "Games/Heroic/Prefixes/Pipe", "it has no system.reg registry file"},
        {home.home / ".cxoffice/Garbage", "its system.reg is not a readable Wine registry file"},
        {home.home / "Games/Heroic/Prefixes/Loop", "it cannot be opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir.string());
        // whyNotAPrefix returns nullopt for a real prefix and otherwise the reason. A folder or a
        // pipe named system.reg counts as no registry file, and a symlink loop as a folder that
        // cannot be opened.
        EXPECT_EQ(whyNotAPrefix(c.dir), c.why);
    }
}

// A name matches case-insensitively and only whole: "Portal" finds nothing. "AC/DC Live" resolves
// as a name despite its slash, while "./not/there" is returned as a path even though it does not
// exist.
TEST(MachineNames, AcceptsAFolderOrAFoundPrefixsName) {
    FakeHome home;
    home.buildEveryManager();
    home.prefix(home.home / ".local/share/bottles/bottles/acdc", "AC/DC Live", "bottles");
    writeText(home.home / ".local/share/bottles/bottles/acdc/bottle.yml", "Name: AC/DC Live\n");
    const DiscoveryPlaces places = placesOf(home);
    const fs::path portal = home.home / "SteamLibrary/steamapps/compatdata/620/pfx";
    struct Case {
        std::string arg;
        std::optional<fs::path> dir;
    };
    const Case cases[] = {
        {"Portal 2", portal},
        {"portal 2", portal},
        {"Office", home.home / ".PlayOnLinux/wineprefix/Office"},
        {"office (crossover)", home.home / ".cxoffice/Office"},
        {portal.string(), portal},
        {"./not/there", fs::path("./not/there")},
        {"AC/DC Live", home.home / ".local/share/bottles/bottles/acdc"},
        {"Portal", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        std::string error;
        EXPECT_EQ(resolveMachineArgument(c.arg, places, error), c.dir);
        // An error is set exactly when no folder is returned.
        EXPECT_EQ(error.empty(), c.dir.has_value()) << error;
    }
    const auto found = discoverPrefixes(places);
    // A found prefix shows its name, and any other folder shows its last component. The demo
    // folder, once created and even with a trailing slash, shows "Demo machine".
    EXPECT_EQ(machineDisplayName(portal, home.home / "demo", found), "Portal 2");
    EXPECT_EQ(machineDisplayName(home.home / "elsewhere/pfx", home.home / "demo", found), "pfx");
    fs::create_directories(home.home / "demo");
    EXPECT_EQ(machineDisplayName(home.home / "demo/", home.home / "demo", found), "Demo machine");
}

} // namespace
} // namespace lx::platform::test
