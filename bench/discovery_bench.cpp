// Finding the Wine prefixes of a home with a hundred of them, spread over every manager, each
// with large hive files and a drive_c full of files (neither may be read through). Goal: under
// 0.5 s for one discovery.

#include "platform/discovery/PrefixDiscovery.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using lx::platform::DiscoveryPlaces;

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A prefix with 30 MB hive files (sparse, so the bench costs no disk) and 200 files in drive_c.
void makePrefix(const fs::path& dir) {
    const std::string header = "WINE REGISTRY Version 2\n;; All keys relative to "
                               "\\\\Machine\n\n#arch=win64\n\n[Software] 1700000000\n";
    for (const char* hive : {"system.reg", "user.reg", "userdef.reg"}) {
        write(dir / hive, header);
        ::truncate((dir / hive).c_str(), 30 * 1024 * 1024);
    }
    for (int i = 0; i < 200; ++i)
        write(dir / "drive_c/windows/system32" / ("f" + std::to_string(i) + ".dll"), "MZ");
}

struct Home {
    fs::path dir = fs::temp_directory_path() / ("lumivex-bench-home-" + std::to_string(::getpid()));
    Home() {
        makePrefix(dir / ".wine");
        makePrefix(dir / "custom");
        const fs::path steam = dir / ".local/share/Steam";
        write(steam / "steamapps/libraryfolders.vdf",
              "\"libraryfolders\" { \"0\" { \"path\" \"" + steam.string() +
                  "\" } \"1\" { \"path\" \"" + (dir / "lib2").string() + "\" } }\n");
        for (int i = 0; i < 30; ++i) {
            const fs::path library = i % 2 ? dir / "lib2" : steam;
            const std::string id = std::to_string(1000 + i);
            makePrefix(library / "steamapps/compatdata" / id / "pfx");
            write(library / "steamapps" / ("appmanifest_" + id + ".acf"),
                  "\"AppState\" { \"appid\" \"" + id + "\" \"name\" \"Game " + id + "\" }\n");
        }
        for (int i = 0; i < 20; ++i) {
            const fs::path bottle =
                dir / ".local/share/bottles/bottles" / ("b" + std::to_string(i));
            makePrefix(bottle);
            write(bottle / "bottle.yml", "Arch: win64\nName: Bottle " + std::to_string(i) + "\n");
        }
        sqlite3* db = nullptr;
        fs::create_directories(dir / ".local/share/lutris");
        sqlite3_open((dir / ".local/share/lutris/pga.db").c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE games (name TEXT, configpath TEXT);", nullptr, nullptr,
                     nullptr);
        for (int i = 0; i < 20; ++i) {
            const std::string config = "game-" + std::to_string(i) + "-1700000000";
            makePrefix(dir / "Games/lutris" / std::to_string(i));
            write(dir / ".config/lutris/games" / (config + ".yml"),
                  "game:\n  exe: x.exe\n  prefix: " +
                      (dir / "Games/lutris" / std::to_string(i)).string() +
                      "\nwine:\n  version: lutris-7\n");
            sqlite3_exec(db,
                         ("INSERT INTO games VALUES ('Lutris game " + std::to_string(i) + "', '" +
                          config + "');")
                             .c_str(),
                         nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
        for (int i = 0; i < 10; ++i) {
            makePrefix(dir / "Games/Heroic/Prefixes" / ("h" + std::to_string(i)));
            makePrefix(dir / ".PlayOnLinux/wineprefix" / ("p" + std::to_string(i)));
        }
        for (int i = 0; i < 8; ++i)
            makePrefix(dir / ".cxoffice" / ("c" + std::to_string(i)));
    }
    ~Home() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

void BM_DiscoverHundredPrefixes(benchmark::State& state) {
    static Home home;
    const DiscoveryPlaces places{home.dir, home.dir / "custom"};
    std::size_t found = 0;
    for (auto _ : state) {
        const auto prefixes = lx::platform::discoverPrefixes(places);
        found = prefixes.size();
        benchmark::DoNotOptimize(prefixes.data());
    }
    state.counters["prefixes"] = static_cast<double>(found);
}
BENCHMARK(BM_DiscoverHundredPrefixes)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
