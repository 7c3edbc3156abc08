// Backup speed. The registry backup text: export (ExportRegistryKey) and import
// (ImportRegistryText) of HKLM\Software\Bench, 1,000,000 values in 100,000 keys held in memory,
// and the same for the registry editor's UTF-16 file (RegEditExport / RegEditImport). The
// archive: Backup and Restore of 200 MB of files at the fastest level. Rates are MB/s of text
// or of file data (goal: at least 100 MB/s each way).
//
//   backup_bench [--benchmark_filter=...]

#include "backup/BackupFile.h"
#include "backup/RegEditFile.h"
#include "backup/RegistryBackupText.h"
#include "backup/RegistryImport.h"
#include "platform/files/FileSystem.h"
#include "platform/registry/Registry.h"
#include "platform/system/SystemServices.h"
#include "platform/text/Encoding.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

namespace {

using namespace lx::platform;
using namespace lx::backup;

constexpr int kGroups = 100;
constexpr int kKeysPerGroup = 1000;
constexpr int kValuesPerKey = 10;

std::string utf16z(const std::string& ascii) {
    return lx::text::utf16ToBytes(lx::text::utf8ToUtf16(ascii)) + std::string(2, '\0');
}

// HKLM\Software\Bench\G###\Key##### with ten values each: paths, numbers, binary, lists.
std::shared_ptr<Registry> buildRegistry() {
    auto reg = std::make_shared<Registry>();
    auto lock = reg->lockForWriting();
    RegKey& bench = reg->machineKey().addSubKey("Software").addSubKey("Bench");
    for (int g = 0; g < kGroups; ++g) {
        RegKey& group = bench.addSubKey("G" + std::to_string(1000 + g));
        for (int k = 0; k < kKeysPerGroup; ++k) {
            RegKey& key = group.addSubKey("Key" + std::to_string(10000 + k));
            for (int v = 0; v < kValuesPerKey; ++v) {
                const std::string name = "Value" + std::to_string(v);
                switch (v % 5) {
                case 0:
                case 1:
                    key.setValue(name, REG_SZ,
                                 utf16z("C:\\Program Files\\Vendor " + std::to_string(g) +
                                        "\\bin\\tool" + std::to_string(k) + ".exe"));
                    break;
                case 2: {
                    const std::uint32_t d = static_cast<std::uint32_t>(g * k + v);
                    key.setValue(name, REG_DWORD,
                                 std::string(reinterpret_cast<const char*>(&d), sizeof d));
                    break;
                }
                case 3:
                    key.setValue(name, REG_EXPAND_SZ, utf16z("%SystemRoot%\\system32\\x.dll"));
                    break;
                default:
                    key.setValue(name, REG_BINARY, std::string(24, static_cast<char>(v)));
                }
            }
        }
    }
    return reg;
}

const std::shared_ptr<Registry>& filledRegistry() {
    static const auto reg = buildRegistry();
    return reg;
}

std::string backupText() {
    Registry::setCurrent(filledRegistry());
    MemoryStream out;
    ExportRegistryKey(&out, false, HKEY_LOCAL_MACHINE, "", "Software\\Bench");
    EndBackupFile(&out);
    return out.Bytes();
}

void BM_ExportBackupText(benchmark::State& state) {
    Registry::setCurrent(filledRegistry());
    std::int64_t bytes = 0;
    for (auto _ : state) {
        MemoryStream out;
        if (ExportRegistryKey(&out, false, HKEY_LOCAL_MACHINE, "", "Software\\Bench") != 0)
            state.SkipWithError("export failed");
        EndBackupFile(&out);
        bytes += out.Size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ExportBackupText)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ImportBackupText(benchmark::State& state) {
    static const std::string text = backupText();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Registry::setCurrent(std::make_shared<Registry>());
        state.ResumeTiming();
        if (ImportRegistryText(text) != 0)
            state.SkipWithError("import failed");
        bytes += static_cast<std::int64_t>(text.size());
    }
    state.SetBytesProcessed(bytes);
    Registry::setCurrent(nullptr);
}
BENCHMARK(BM_ImportBackupText)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RegEditExport(benchmark::State& state) {
    Registry::setCurrent(filledRegistry());
    std::int64_t bytes = 0;
    for (auto _ : state) {
        std::string file;
        if (RegEditExport(HKEY_LOCAL_MACHINE, "Software\\Bench", false, file) != 0)
            state.SkipWithError("export failed");
        bytes += static_cast<std::int64_t>(file.size());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RegEditExport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_RegEditImport(benchmark::State& state) {
    static const std::string file = [] {
        Registry::setCurrent(filledRegistry());
        std::string f;
        RegEditExport(HKEY_LOCAL_MACHINE, "Software\\Bench", false, f);
        return f;
    }();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Registry::setCurrent(std::make_shared<Registry>());
        state.ResumeTiming();
        if (RegEditImport(file) != 0)
            state.SkipWithError("import failed");
        bytes += static_cast<std::int64_t>(file.size());
    }
    state.SetBytesProcessed(bytes);
    Registry::setCurrent(nullptr);
}
BENCHMARK(BM_RegEditImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ---- archive ----

constexpr int kFiles = 50;
constexpr std::size_t kFileSize = 4 << 20; // 50 x 4 MB = 200 MB

// A machine folder with C:\Data holding what the repair archives: configuration files (sections,
// keys, paths, numbers), and one file in eight of random bytes that no block of can shrink.
class ArchiveMachine {
public:
    ArchiveMachine() {
        root_ = std::filesystem::temp_directory_path() /
                ("lx-backup-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(root_ / "drive_c" / "Data");
        std::filesystem::create_directories(root_ / "drive_c" / "Out");
        std::filesystem::create_directories(root_ / "dosdevices");
        std::filesystem::create_symlink("../drive_c", root_ / "dosdevices" / "c:");
        Registry::setCurrent(std::make_shared<Registry>());
        FileSystem::setCurrent(std::make_shared<FileSystem>(root_, MachineArch::Win32));
        SystemServices::setCurrent(nullptr);
        static const char* keys[] = {"Path",     "Enabled",   "Version", "InstallDir",
                                     "LastUsed", "WindowPos", "Font",    "Language"};
        std::mt19937 rng(7);
        for (int f = 0; f < kFiles; ++f) {
            std::string data;
            data.reserve(kFileSize + 256);
            for (int line = 0; data.size() < kFileSize; ++line) {
                if (f % 8 == 7) {
                    data.push_back(static_cast<char>(rng()));
                    continue;
                }
                if (line % 12 == 0)
                    data += "[Section" + std::to_string(rng() % 50) + "]\r\n";
                data += keys[rng() % std::size(keys)];
                data += '=';
                switch (rng() % 3) {
                case 0:
                    data += "C:\\Program Files\\Vendor\\App" + std::to_string(rng() % 20) + "\\bin";
                    break;
                case 1:
                    data += std::to_string(rng() % 100000);
                    break;
                default:
                    data += "true";
                }
                data += "\r\n";
            }
            data.resize(kFileSize);
            std::ofstream(root_ / "drive_c" / "Data" / ("file" + std::to_string(f) + ".cfg"),
                          std::ios::binary)
                << data;
        }
    }
    ~ArchiveMachine() {
        SystemServices::setCurrent(nullptr);
        FileSystem::setCurrent(nullptr);
        Registry::setCurrent(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

private:
    std::filesystem::path root_;
};

void BM_ArchiveBackup(benchmark::State& state) {
    ArchiveMachine machine;
    TNVLXBackupFile b;
    for (auto _ : state)
        if (!b.Backup({"C:\\Data\\*.cfg"}, "C:\\Out\\bench.bcr"))
            state.SkipWithError("backup failed");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kFiles * kFileSize);
}
BENCHMARK(BM_ArchiveBackup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ArchiveRestore(benchmark::State& state) {
    ArchiveMachine machine;
    TNVLXBackupFile b;
    if (!b.Backup({"C:\\Data\\*.cfg"}, "C:\\Out\\bench.bcr"))
        state.SkipWithError("backup failed");
    for (auto _ : state)
        if (!b.Restore("C:\\Out\\bench.bcr", "C:\\Out"))
            state.SkipWithError("restore failed");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kFiles * kFileSize);
}
BENCHMARK(BM_ArchiveRestore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
