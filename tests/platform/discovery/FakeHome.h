#pragma once
// A made-up home folder holding one Wine prefix of each manager, with the manager's own files
// that name it, and folders that only look like prefixes: half made, unreadable, odd files and
// symlink loops. Each real prefix's system.reg holds HKLM\Software\Lumivex Test "Prefix" = its
// folder relative to the home, so a test can tell which one was opened.

#include "platform/machine/Machine.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace lx::platform::test {

namespace fs = std::filesystem;

inline void writeText(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

struct ExpectedPrefix {
    std::string name;
    std::string manager; // prefixManagerId
    fs::path path;       // as discovery reports it
    std::string arch;
};

class FakeHome {
public:
    FakeHome() {
        static std::mt19937_64 rng(std::random_device{}());
        home = fs::temp_directory_path() / ("lumivex-home-" + std::to_string(rng()));
        fs::create_directories(home);
    }
    ~FakeHome() {
        stopWineServer();
        std::error_code ec;
        for (const fs::path& p : lockedDirs)
            fs::permissions(p, fs::perms::owner_all, ec);
        fs::remove_all(home, ec);
    }
    FakeHome(const FakeHome&) = delete;
    FakeHome& operator=(const FakeHome&) = delete;

    // A real prefix made by the machine code, marked with `name`.
    void prefix(const fs::path& dir, const std::string& name, const std::string& manager,
                MachineArch arch = MachineArch::Win64) {
        std::string error;
        ASSERT_TRUE(Machine::create(dir, arch, error)) << error;
        std::ofstream(dir / "system.reg", std::ios::app)
            << "\n[Software\\\\Lumivex Test] 1700000000\n\"Prefix\"=\""
            << dir.lexically_relative(home).string() << "\"\n";
        expected.push_back({name, manager, dir, arch == MachineArch::Win64 ? "win64" : "win32"});
    }

    // One prefix of each manager, and the folders that must be passed over.
    void buildEveryManager() {
        winePrefix = home / "prefixes" / "work-apps";
        prefix(*winePrefix, "work-apps", "wine");
        prefix(home / ".wine", "Default Wine prefix", "wine", MachineArch::Win32);

        const fs::path bottles = home / ".local/share/bottles/bottles";
        prefix(bottles / "office", "Office 2010", "bottles");
        writeText(bottles / "office/bottle.yml",
                  "Arch: win64\nName: Office 2010\nPath: office\nInstalled_Dependencies: []\n");
        const fs::path flatpakBottles =
            home / ".var/app/com.usebottles.bottles/data/bottles/bottles";
        prefix(flatpakBottles / "games", "Caf\u00e9 \u0418\u0433\u0440\u044b", "bottles");
        writeText(flatpakBottles / "games/bottle.yml",
                  "# made by Bottles\nName: \"Caf\\u00e9 \u0418\u0433\u0440\u044b\"\n"
                  "Environment: Gaming\n");

        const fs::path steam = home / ".local/share/Steam";
        const fs::path library = home / "SteamLibrary";
        writeText(steam / "steamapps/libraryfolders.vdf",
                  "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\"" + steam.string() +
                      "\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"4000\"\t\t\"123\"\n\t\t}\n\t}\n"
                      "\t\"1\"\n\t{\n\t\t\"path\"\t\t\"" +
                      library.string() +
                      "\"\n\t}\n\t\"2\"\n\t{\n\t\t\"path\"\t\t\"/nonexistent/lib\"\n\t}\n}\n");
        prefix(library / "steamapps/compatdata/620/pfx", "Portal 2", "steam");
        writeText(library / "steamapps/appmanifest_620.acf",
                  "\"AppState\"\n{\n\t\"appid\"\t\t\"620\"\n\t\"name\"\t\t\"Portal 2\"\n}\n");
        prefix(steam / "steamapps/compatdata/4000/pfx", "Garry's Mod", "steam");
        writeText(steam / "steamapps/appmanifest_4000.acf",
                  "\"AppState\" { \"appid\" \"4000\" \"name\" \"Garry's Mod\" }");
        prefix(steam / "steamapps/compatdata/9999/pfx", "Steam app 9999", "steam");
        // The usual second name of the same installation: listed once.
        fs::create_directories(home / ".steam");
        fs::create_directory_symlink(steam, home / ".steam/steam");

        const fs::path lutris = home / ".config/lutris/games";
        prefix(home / "Games/witcher3", "The Witcher 3", "lutris");
        writeText(lutris / "the-witcher-3-1612345678.yml",
                  "game:\n  exe: drive_c/witcher3.exe\n  prefix: " +
                      (home / "Games/witcher3").string() + "\nsystem: {}\nwine:\n  version: x\n");
        prefix(home / "Games/epic", "epic-games-store", "lutris");
        writeText(lutris / "epic-games-store-1700000000.yml",
                  "game:\n  prefix: ~/Games/epic\n  args: ''\n");
        writeLutrisDatabase(home / ".local/share/lutris/pga.db",
                            {{"the-witcher-3-1612345678", "The Witcher 3"}});

        prefix(home / "Games/Heroic/Prefixes/Hades", "Hades", "heroic");
        prefix(home / ".PlayOnLinux/wineprefix/Office", "Office", "playonlinux");
        prefix(home / ".cxoffice/Office", "Office (CrossOver)", "crossover");

        buildFaults();
    }

    // Folders that are no prefix, one or more per manager's place.
    void buildFaults() {
        // Half made: a hive but no drive_c; a drive_c but no hive.
        writeText(home / ".PlayOnLinux/wineprefix/HalfMade/system.reg",
                  "WINE REGISTRY Version 2\n");
        fs::create_directories(home / ".local/share/bottles/bottles/empty/drive_c");
        writeText(home / ".local/share/bottles/bottles/empty/bottle.yml", "Name: Empty\n");
        // Not a registry file; a folder and a pipe where the hive should be.
        writeText(home / ".cxoffice/Garbage/system.reg", "\x7f"
                                                         "ELF not a hive");
        fs::create_directories(home / ".cxoffice/Garbage/drive_c");
        fs::create_directories(home / "Games/Heroic/Prefixes/OddFile/system.reg");
        fs::create_directories(home / "Games/Heroic/Prefixes/OddFile/drive_c");
        fs::create_directories(home / "Games/Heroic/Prefixes/Pipe/drive_c");
        ::mkfifo((home / "Games/Heroic/Prefixes/Pipe/system.reg").c_str(), 0600);
        // Unreadable (for anyone but root): a prefix whose folder grants nothing.
        std::string error;
        const fs::path locked = home / ".cxoffice/Locked";
        Machine::create(locked, MachineArch::Win64, error);
        fs::permissions(locked, fs::perms::none);
        lockedDirs.push_back(locked);
        // Symlink loops: a folder that points at itself, and two that point at each other.
        fs::create_directory_symlink(home / "Games/Heroic/Prefixes/Loop",
                                     home / "Games/Heroic/Prefixes/Loop");
        fs::create_directory_symlink(home / ".PlayOnLinux/wineprefix/LoopB",
                                     home / ".PlayOnLinux/wineprefix/LoopA");
        fs::create_directory_symlink(home / ".PlayOnLinux/wineprefix/LoopA",
                                     home / ".PlayOnLinux/wineprefix/LoopB");
        // Manager files that point nowhere or are not what they should be.
        writeText(home / ".config/lutris/games/gone-1.yml", "game:\n  prefix: /nonexistent/p\n");
        writeText(home / ".config/lutris/games/broken-2.yml", "game: [prefix: {\n");
        writeText(home / ".config/lutris/games/noprefix-3.yml", "game:\n  exe: x.exe\n");
        fs::create_directories(home / ".local/share/Steam/steamapps/compatdata/77/pfx");
    }

    // The unreadable prefix is readable to root: then it is a real prefix too.
    bool lockedIsReadable() const { return ::geteuid() == 0; }

    static void writeLutrisDatabase(const fs::path& file,
                                    const std::vector<std::pair<std::string, std::string>>& games) {
        fs::create_directories(file.parent_path());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        std::string sql = "CREATE TABLE games (id INTEGER PRIMARY KEY, name TEXT, slug TEXT, "
                          "configpath TEXT, directory TEXT);";
        for (const auto& [config, name] : games)
            sql += "INSERT INTO games (name, slug, configpath) VALUES ('" + name + "', 'x', '" +
                   config + "');";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    // Stands in for a Wine server running on `prefix`: a child process holds the lock of its
    // server folder, found through the prefix's "wineserver" file.
    void startWineServer(const fs::path& prefix) {
        struct stat st {};
        ASSERT_EQ(::stat(prefix.c_str(), &st), 0);
        char serverDir[64];
        std::snprintf(serverDir, sizeof serverDir, "server-%llx-%llx",
                      static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino));
        serverTmp =
            "lumivex-test-wine-" + std::to_string(::getpid()) + "-" + home.filename().string();
        const fs::path lockDir = fs::path("/tmp") / serverTmp / serverDir;
        fs::create_directories(lockDir);
        writeText(prefix / "wineserver", serverTmp);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        server = ::fork();
        if (server == 0) {
            int fd = ::open((lockDir / "lock").c_str(), O_RDWR | O_CREAT, 0600);
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            ::fcntl(fd, F_SETLK, &fl);
            (void)!::write(ready[1], "x", 1);
            ::sleep(60);
            ::_exit(0);
        }
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
    }

    void stopWineServer() {
        if (server > 0) {
            ::kill(server, SIGKILL);
            ::waitpid(server, nullptr, 0);
            server = -1;
        }
        if (!serverTmp.empty()) {
            std::error_code ec;
            fs::remove_all(fs::path("/tmp") / serverTmp, ec);
            serverTmp.clear();
        }
    }

    fs::path home;
    std::optional<fs::path> winePrefix;
    std::vector<ExpectedPrefix> expected;
    std::vector<fs::path> lockedDirs;
    pid_t server = -1;
    std::string serverTmp;
};

// Points HOME, the XDG configuration and data folders into a made-up home (and clears
// WINEPREFIX) for as long as it lives, so that the programs find that home's prefixes, keep
// their choice and make their demo machine there.
class HomeEnvironment {
public:
    explicit HomeEnvironment(const fs::path& home) {
        for (const char* name : {"HOME", "WINEPREFIX", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        ::unsetenv("WINEPREFIX");
    }
    ~HomeEnvironment() {
        for (const auto& [name, value] : saved_)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }
    HomeEnvironment(const HomeEnvironment&) = delete;
    HomeEnvironment& operator=(const HomeEnvironment&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace lx::platform::test
