// Hive text throughput and memory: a machine hive of about 1,000,000 values in 100,000 keys
// (strings, paths, dwords, binary, a little non-ASCII), saved and loaded again.
// Goals: load and save each >= 250 MB/s of hive text; peak memory while loading <= 2x the
// file size.
//
//   hive_bench [--keys N] [--values N] [--rounds N] [--dir FOLDER]
// Prints MB/s (MB = 10^6 bytes) by wall, CPU and user time, and VmHWM/VmRSS from
// /proc/self/status. The file is written
// to the folder (default: the temporary folder) and removed at exit.

#include "platform/hive/HiveText.h"
#include "platform/text/Encoding.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace lx::platform;
using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// CPU time of the process (user, system): steadier than wall time on a busy machine. System
// time is mostly the kernel handing out fresh pages for the tree.
std::pair<double, double> cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return {s(u.ru_utime), s(u.ru_stime)};
}

// kB figures from /proc/self/status.
long statusKb(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    std::size_t n = std::strlen(field);
    while (std::getline(f, line))
        if (line.compare(0, n, field) == 0 && line[n] == ':')
            return std::stol(line.substr(n + 1));
    return -1;
}

// Starts a new peak: VmHWM is reset to the current resident size.
void resetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

std::string sz(std::string_view ascii) {
    std::string d(ascii.size() * 2 + 2, '\0');
    for (std::size_t i = 0; i < ascii.size(); ++i)
        d[2 * i] = ascii[i];
    return d;
}

void generate(RegKey& mount, int keyCount, int valueCount, std::uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static const char* const kVendors[] = {"Microsoft", "Adobe",  "Mozilla",  "Nordavin", "Oracle",
                                           "Valve",     "Google", "VideoLAN", "7-Zip",    "Python"};
    static const char* const kWords[] = {"Display",  "Install", "Uninstall", "Version", "Path",
                                         "Data",     "Flags",   "Cache",     "Recent",  "Options",
                                         "Settings", "Window",  "Font",      "Color",   "Last"};
    static const char* const kNames[] = {
        "DisplayName",     "DisplayVersion", "InstallLocation", "UninstallString", "Publisher",
        "EstimatedSize",   "NoModify",       "HelpLink",        "InstallDate",     "Language",
        "WindowPlacement", "MRUList",        "LastUsed",        "Enabled"};
    auto word = [&] { return std::string(kWords[pick(15)]); };
    auto guid = [&] {
        char b[40];
        std::snprintf(b, sizeof b, "{%08X-%04X-%04X-%04X-%08X%04X}", static_cast<unsigned>(rng()),
                      pick(65536), pick(65536), pick(65536), static_cast<unsigned>(rng()),
                      pick(65536));
        return std::string(b);
    };

    std::vector<RegKey*> keys;
    keys.reserve(static_cast<std::size_t>(keyCount));
    RegKey& software = mount.addSubKey("Software");
    while (static_cast<int>(keys.size()) < keyCount) {
        RegKey* k = &software.addSubKey(kVendors[pick(10)]);
        for (int depth = 1 + pick(4); depth > 0; --depth)
            k = &k->addSubKey(pick(4) == 0 ? guid() : word() + std::to_string(pick(50)));
        k->lastWrite =
            fileTimeFromUnix(1600000000 + pick(100000000)) + static_cast<FileTime>(pick(10000000));
        if (k->values().empty() && k->subKeys().empty())
            keys.push_back(k);
    }
    for (int i = 0; i < valueCount; ++i) {
        RegKey& k = *keys[static_cast<std::size_t>(i) % keys.size()];
        std::string name = kNames[pick(14)];
        if (pick(3) == 0)
            name += std::to_string(i);
        int kind = pick(100);
        if (kind < 35) { // text
            std::string s = word() + " " + word() + " " + std::to_string(pick(100000));
            if (pick(100) == 0)
                s += " caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87";
            k.setValue(name, REG_SZ,
                       lx::text::utf16ToBytes(lx::text::utf8ToUtf16(s)) + std::string(2, '\0'));
        } else if (kind < 60) { // path
            std::string p = "C:\\Program Files\\" + std::string(kVendors[pick(10)]) + "\\" +
                            word() + "\\" + word() + std::to_string(pick(1000)) + ".dll";
            k.setValue(name, pick(5) ? REG_SZ : REG_EXPAND_SZ, sz(p));
        } else if (kind < 85) { // dword
            std::string d(4, '\0');
            std::uint32_t v =
                pick(4) ? static_cast<std::uint32_t>(pick(2)) : static_cast<std::uint32_t>(rng());
            std::memcpy(d.data(), &v, 4);
            k.setValue(name, REG_DWORD, d);
        } else if (kind < 95) { // binary
            std::string d(static_cast<std::size_t>(8 + pick(57)), '\0');
            for (char& c : d)
                c = static_cast<char>(pick(256));
            k.setValue(name, REG_BINARY, d);
        } else { // list
            std::string m = word() + '\0' + word() + '\0' + word() + '\0';
            k.setValue(name, REG_MULTI_SZ, sz(m));
        }
    }
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

} // namespace

struct Timing {
    double wall = 1e30, cpu = 1e30, user = 1e30;
    void add(double w, double u, double s) {
        wall = std::min(wall, w);
        cpu = std::min(cpu, u + s);
        user = std::min(user, u);
    }
    void print(const char* what, double mb) const {
        std::printf(
            "%-21s best: wall %.3f s = %4.0f MB/s | CPU %.3f s = %4.0f MB/s | user %.3f s = "
            "%4.0f MB/s\n",
            what, wall, mb / wall, cpu, mb / cpu, user, mb / user);
    }
};

template <class F> void timed(Timing& t, F&& f) {
    auto w0 = Clock::now();
    auto c0 = cpuSeconds();
    f();
    auto c1 = cpuSeconds();
    t.add(seconds(w0, Clock::now()), c1.first - c0.first, c1.second - c0.second);
}

int main(int argc, char** argv) {
    int keyCount = 100000, valueCount = 1000000, rounds = 3;
    std::filesystem::path dir = std::filesystem::temp_directory_path();
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--keys")
            keyCount = std::stoi(argv[i + 1]);
        else if (a == "--values")
            valueCount = std::stoi(argv[i + 1]);
        else if (a == "--rounds")
            rounds = std::stoi(argv[i + 1]);
        else if (a == "--dir")
            dir = argv[i + 1];
    }
    const std::filesystem::path file = dir / ("hive_bench_" + std::to_string(::getpid()) + ".reg");
    const HiveHeader header{"REGISTRY\\Machine", "win64"};
    std::string error;
    {
        auto generated = std::make_shared<RegKey>("Machine");
        generate(*generated, keyCount, valueCount, 12345);
        if (!saveHiveFile(file, *generated, header, &error)) {
            std::fprintf(stderr, "save failed: %s\n", error.c_str());
            return 1;
        }
    }
    const double mb = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    std::printf("hive: %d keys, %d values, %.1f MB of text (MB = 10^6 bytes)\n", keyCount,
                valueCount, mb);

    // Loading, each round into an empty process heap as far as possible.
    Timing load;
    long peakKb = 0, treeKb = 0;
    std::shared_ptr<RegKey> mount;
    HiveLoadResult result;
    for (int r = 0; r < rounds; ++r) {
        mount.reset();
        resetPeak();
        long baseKb = statusKb("VmRSS");
        mount = std::make_shared<RegKey>("Machine");
        timed(load, [&] { result = loadHiveFile(file, *mount); });
        if (!result.ok) {
            std::fprintf(stderr, "load failed: %s\n", result.error.c_str());
            return 1;
        }
        peakKb = std::max(peakKb, statusKb("VmHWM") - baseKb);
        treeKb = statusKb("VmRSS") - baseKb;
    }
    load.print("load from file", mb);
    std::printf(
        "memory while loading:  peak %.1f MB = %.2fx the file; the tree alone %.1f MB = %.2fx\n",
        peakKb * 1024.0 / 1e6, peakKb * 1024.0 / 1e6 / mb, treeKb * 1024.0 / 1e6,
        treeKb * 1024.0 / 1e6 / mb);

    // Saving the loaded tree.
    Timing text, toFile;
    std::string out;
    for (int r = 0; r < rounds; ++r) {
        out = {};
        timed(text, [&] { out = saveHiveText(*mount, result.header); });
        timed(toFile, [&] {
            if (!saveHiveFile(file, *mount, result.header, &error))
                std::fprintf(stderr, "save failed: %s\n", error.c_str());
        });
    }
    text.print("save to text", mb);
    toFile.print("save to file (fsync)", mb);
    if (out != readFile(file)) {
        std::fprintf(stderr, "round trip differs\n");
        return 1;
    }
    std::printf("round trip: the saved text equals the loaded file\n");

    if (!std::getenv("HIVE_BENCH_KEEP"))
        std::filesystem::remove(file);
    else
        std::printf("kept %s\n", file.c_str());
    return 0;
}
