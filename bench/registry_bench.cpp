// Registry walk speed: 1,000,000 values in about 100,000 keys held in memory, every key and
// value visited through the ANSI Win32 calls (RegOpenKeyExA, RegEnumKeyExA, RegEnumValueA,
// RegQueryValueExA), as the scanners' raw walk does. Goal: one full walk under 0.3 s.
//
//   registry_bench [--benchmark_filter=...]
// "Wow64View" walks HKLM\Software\Bench in the redirected default view of a 64-bit machine,
// "SharedKeys" the same tree below HKCU, where no view applies.

#include "platform/registry/Registry.h"
#include "platform/text/Encoding.h"
#include "platform/win32/RegistryApi.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

namespace {

using namespace lx::platform;

constexpr int kGroups = 100;
constexpr int kKeysPerGroup = 1000;
constexpr int kValuesPerKey = 10;

std::string utf16z(std::string_view ascii) {
    std::string out;
    out.reserve(ascii.size() * 2 + 2);
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    out.append(2, '\0');
    return out;
}

// Builds Bench\G###\K#### with ten values each (paths, numbers, binary) below `top`.
void build(RegKey& top) {
    RegKey& bench = top.addSubKey("Bench");
    for (int g = 0; g < kGroups; ++g) {
        RegKey& group = bench.addSubKey("G" + std::to_string(1000 + g));
        for (int k = 0; k < kKeysPerGroup; ++k) {
            RegKey& key = group.addSubKey("Key" + std::to_string(10000 + k));
            for (int v = 0; v < kValuesPerKey; ++v) {
                const std::string name = "Value" + std::to_string(v);
                switch (v % 4) {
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
                default:
                    key.setValue(name, REG_BINARY, std::string(24, static_cast<char>(v)));
                }
            }
        }
    }
}

struct Totals {
    std::int64_t keys = 0;
    std::int64_t values = 0;
    std::uint64_t bytes = 0;
};

void walk(HKEY parent, const char* name, REGSAM view, Totals& t) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, name, 0, KEY_READ | view, &key) != ERROR_SUCCESS)
        return;
    ++t.keys;
    char sub[256];
    for (DWORD i = 0;; ++i) {
        DWORD len = sizeof sub;
        if (RegEnumKeyExA(key, i, sub, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        walk(key, sub, view, t);
    }
    char valueName[256];
    BYTE data[1024];
    for (DWORD i = 0;; ++i) {
        DWORD len = sizeof valueName, type = 0;
        if (RegEnumValueA(key, i, valueName, &len, nullptr, &type, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        DWORD size = sizeof data;
        if (RegQueryValueExA(key, valueName, nullptr, &type, data, &size) == ERROR_SUCCESS) {
            ++t.values;
            t.bytes += size;
        }
    }
    RegCloseKey(key);
}

std::shared_ptr<Registry> makeRegistry(bool win64, bool machine) {
    RegistryOptions o;
    o.win64 = win64;
    auto reg = std::make_shared<Registry>(o);
    auto lock = reg->lockForWriting();
    if (machine) {
        RegKey& software = reg->machineKey().addSubKey("Software");
        build(win64 ? software.addSubKey("Wow6432Node") : software);
    } else {
        build(reg->currentUserKey().addSubKey("Software"));
    }
    return reg;
}

void runWalk(benchmark::State& state, const std::shared_ptr<Registry>& reg, HKEY root,
             const char* path) {
    Registry::setCurrent(reg);
    Totals t;
    for (auto _ : state) {
        t = {};
        walk(root, path, 0, t);
        benchmark::DoNotOptimize(t.bytes);
    }
    state.counters["keys"] = static_cast<double>(t.keys);
    state.counters["values"] = static_cast<double>(t.values);
    state.counters["values/s"] = benchmark::Counter(static_cast<double>(t.values),
                                                    benchmark::Counter::kIsIterationInvariantRate);
    if (t.values != std::int64_t{kGroups} * kKeysPerGroup * kValuesPerKey)
        state.SkipWithError("the walk missed values");
    Registry::setCurrent(nullptr);
}

void Wow64View(benchmark::State& state) {
    static auto reg = makeRegistry(true, true);
    runWalk(state, reg, HKEY_LOCAL_MACHINE, "Software\\Bench");
}

void SharedKeys(benchmark::State& state) {
    static auto reg = makeRegistry(false, false);
    runWalk(state, reg, HKEY_CURRENT_USER, "Software\\Bench");
}

BENCHMARK(Wow64View)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(SharedKeys)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
