// Path existence checks on a warm cache, in a machine whose C: drive holds 100,000 files
// (100 folders x 10 sub-folders x 100 files). Goal: over 1,000,000 checks per second.
//
//   files_bench [--benchmark_filter=...]
// The tree is built once in the temporary folder and removed at exit.

#include "platform/files/FileSystem.h"
#include "platform/win32/FileApi.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using lx::platform::FileSystem;
using lx::platform::MachineArch;

constexpr int kFolders = 100;
constexpr int kSubFolders = 10;
constexpr int kFiles = 100;

std::string twoDigits(int n, int width) {
    std::string s = std::to_string(n);
    return std::string(static_cast<std::size_t>(width) - std::min<std::size_t>(width, s.size()),
                       '0') +
           s;
}

class Tree {
public:
    Tree() {
        root_ =
            std::filesystem::temp_directory_path() / ("lx-files-bench-" + std::to_string(getpid()));
        const auto drive = root_ / "drive_c";
        for (int f = 0; f < kFolders; ++f)
            for (int s = 0; s < kSubFolders; ++s) {
                const auto dir = drive / "Program Files" / ("Vendor " + twoDigits(f, 3)) /
                                 ("Module" + twoDigits(s, 2));
                std::filesystem::create_directories(dir);
                for (int i = 0; i < kFiles; ++i)
                    std::ofstream(dir / ("component_" + twoDigits(i, 3) + ".dll"));
            }
        std::filesystem::create_directories(root_ / "dosdevices");
        std::filesystem::create_symlink("../drive_c", root_ / "dosdevices" / "c:");
        fs_ = std::make_shared<FileSystem>(root_, MachineArch::Win32);
        FileSystem::setCurrent(fs_);

        std::mt19937 rng(42);
        for (int n = 0; n < 4096; ++n) {
            const int f = static_cast<int>(rng() % kFolders);
            const int s = static_cast<int>(rng() % kSubFolders);
            const int i = static_cast<int>(rng() % (kFiles * 2)); // half of them are missing
            std::string p = "C:\\Program Files\\Vendor " + twoDigits(f, 3) + "\\Module" +
                            twoDigits(s, 2) + "\\component_" + twoDigits(i, 3) + ".dll";
            if (n % 4 == 0) // some written in another case, as registry data often is
                for (auto& c : p)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            paths_.push_back(std::move(p));
        }
        // Warm the cache.
        for (const auto& p : paths_)
            fs_->exists(p);
    }
    ~Tree() {
        FileSystem::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    FileSystem& fs() { return *fs_; }
    const std::vector<std::string>& paths() const { return paths_; }

private:
    std::filesystem::path root_;
    std::shared_ptr<FileSystem> fs_;
    std::vector<std::string> paths_;
};

Tree& tree() {
    static Tree t;
    return t;
}

void BM_ExistsWarm(benchmark::State& state) {
    auto& t = tree();
    std::size_t n = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        found += t.fs().exists(t.paths()[n++ & 4095]) ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ExistsWarm);

void BM_PathFileExistsA(benchmark::State& state) {
    auto& t = tree();
    std::size_t n = 0;
    std::size_t found = 0;
    for (auto _ : state) {
        found += PathFileExistsA(t.paths()[n++ & 4095].c_str()) ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_PathFileExistsA);

void BM_ExistsWarmTwoThreads(benchmark::State& state) {
    auto& t = tree();
    std::size_t n = static_cast<std::size_t>(state.thread_index()) * 1000;
    std::size_t found = 0;
    for (auto _ : state) {
        found += t.fs().exists(t.paths()[n++ & 4095]) ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ExistsWarmTwoThreads)->Threads(2);

} // namespace

BENCHMARK_MAIN();
