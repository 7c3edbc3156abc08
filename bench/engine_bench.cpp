// Scan engine speed on a registry of 100,000 keys and 1,000,000 values held in memory:
//  - WalkKeys: a scanner's counting pass and scanning pass over the whole tree, reading every
//    string value with ReadValueText as the section scanners do (no page shown, so no
//    notification or progress wait costs anything);
//  - WalkKeysRaw: the raw walk over the same tree;
//  - WalkKeysTwoViews: the same tree below HKLM\Software of a 64-bit machine, walked in the
//    default (32-bit) view and in the 64-bit view as the section scanners walk it, with 20,000
//    file types below Software\Classes (the redirected branch and the classes key, whose
//    sub-keys each view sorts out);
//  - Patterns: P1, P2, P5 and CleanPath on typical command texts.
//
//   engine_bench [--benchmark_filter=...]

#include "Common/PathCuts.h"
#include "Common/PathPatterns.h"
#include "Common/RegistryCommon.h"
#include "Common/ScanState.h"
#include "platform/registry/Registry.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>

namespace {

using namespace lx::common;
using lx::platform::Registry;
using lx::platform::RegKey;

constexpr int kGroups = 100;
constexpr int kKeysPerGroup = 1000;
constexpr int kValuesPerKey = 10;

std::string utf16z(std::string_view ascii) {
    std::string out;
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    out.append(2, '\0');
    return out;
}

// Groups G1000... of kKeysPerGroup keys with kValuesPerKey values each.
void fill(RegKey& bench, int groups) {
    for (int g = 0; g < groups; ++g) {
        RegKey& group = bench.addSubKey("G" + std::to_string(1000 + g));
        for (int k = 0; k < kKeysPerGroup; ++k) {
            RegKey& key = group.addSubKey("Key" + std::to_string(10000 + k));
            for (int v = 0; v < kValuesPerKey; ++v) {
                const std::string name = "Value" + std::to_string(v);
                if (v % 2 == 0) {
                    key.setValue(name, REG_SZ,
                                 utf16z("\"C:\\Program Files\\Vendor " + std::to_string(g) +
                                        "\\bin\\tool" + std::to_string(k) + ".exe\" /run"));
                } else {
                    const std::uint32_t d = static_cast<std::uint32_t>(g * k + v);
                    key.setValue(name, REG_DWORD,
                                 std::string(reinterpret_cast<const char*>(&d), sizeof d));
                }
            }
        }
    }
}

std::shared_ptr<Registry> makeRegistry() {
    auto reg = std::make_shared<Registry>();
    auto lock = reg->lockForWriting();
    fill(reg->currentUserKey().addSubKey("Software").addSubKey("Bench"), kGroups);
    return reg;
}

constexpr int kFileTypes = 20000;

// Half the groups in each view's branch, and file types with an open command.
std::shared_ptr<Registry> makeTwoViewRegistry() {
    lx::platform::RegistryOptions options;
    options.win64 = true;
    auto reg = std::make_shared<Registry>(options);
    auto lock = reg->lockForWriting();
    RegKey& software = reg->machineKey().addSubKey("Software");
    fill(software.addSubKey("Bench"), kGroups / 2);
    fill(software.addSubKey("Wow6432Node").addSubKey("Bench"), kGroups / 2);
    RegKey& classes = software.addSubKey("Classes");
    for (int t = 0; t < kFileTypes; ++t) {
        RegKey& type = classes.addSubKey(".t" + std::to_string(100000 + t));
        type.setValue("", REG_SZ, utf16z("type" + std::to_string(t)));
        type.addSubKey("shell").addSubKey("open").addSubKey("command").setValue(
            "", REG_SZ, utf16z("\"C:\\Apps\\tool" + std::to_string(t) + ".exe\" \"%1\""));
    }
    return reg;
}

struct NoSettings : ScanSettingsSource {
    std::string ExcludeDrive() const override { return {}; }
    std::string ExcludeKeys() const override { return {}; }
    std::string ExcludeFolder() const override { return {}; }
    std::string RegistryKeys() const override { return {}; }
};

enum class Walk { Both, Raw, TwoViews };

// Reads every value's text, as a section scanner's ValueVisited begins.
class Reader : public TNVLXRegistryCommon {
public:
    explicit Reader(Walk walk)
        : TNVLXRegistryCommon(NoSettings{}), raw_(walk == Walk::Raw), walk_(walk) {}
    std::size_t bytes = 0;
    std::size_t values = 0;

    void Run() {
        if (raw_) {
            WalkKeysRaw(HKEY_CURRENT_USER, "Software\\Bench", false, true, 0, 0, "");
        } else {
            ScanRoots(true);
            ScanRoots(false);
        }
    }

protected:
    void ScanRoots(bool countOnly) override {
        if (walk_ != Walk::TwoViews) {
            WalkKeys(HKEY_CURRENT_USER, "Software\\Bench", false, true, 0, 0, "", countOnly, 1);
            return;
        }
        for (const bool wow64 : {false, true})
            WalkKeys(HKEY_LOCAL_MACHINE, "SOFTWARE", wow64, true, 0, 0, "", countOnly, 2);
    }
    void ValueVisited(HKEY root, const std::string& key, const std::string& name, int, int,
                      bool wow64) override {
        ++values;
        if (!raw_)
            Throttle();
        bytes += ReadValueText(root, key, name, wow64, raw_).size();
    }

private:
    bool raw_;
    Walk walk_;
};

void walk(benchmark::State& state, Walk kind) {
    Registry::setCurrent(kind == Walk::TwoViews ? makeTwoViewRegistry() : makeRegistry());
    PauseDivisor() = 0; // the pause would measure sleeping, not walking
    for (auto _ : state) {
        VisitedCounter() = 0;
        Reader reader(kind);
        reader.Run();
        benchmark::DoNotOptimize(reader.bytes);
        state.counters["values"] = static_cast<double>(reader.values);
    }
    PauseDivisor() = 3;
    Registry::setCurrent(nullptr);
}

void WalkKeysBothPasses(benchmark::State& state) {
    walk(state, Walk::Both);
}
void WalkKeysRawReadRaw(benchmark::State& state) {
    walk(state, Walk::Raw);
}
void WalkKeysTwoViews(benchmark::State& state) {
    walk(state, Walk::TwoViews);
}
BENCHMARK(WalkKeysBothPasses)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WalkKeysRawReadRaw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WalkKeysTwoViews)->Unit(benchmark::kMillisecond)->Iterations(3);

void Patterns(benchmark::State& state) {
    const std::string texts[] = {
        "C:\\Program Files\\Vendor 12\\bin\\tool123.exe /run /quiet",
        "C:\\Windows\\system32\\rundll32.exe shell32.dll,Control_RunDLL desk.cpl",
        "%SystemRoot%\\system32\\svchost.exe -k netsvcs",
        "D:\\Games\\Some Game\\launcher.exe \"--profile=default\"",
    };
    std::size_t n = 0;
    for (auto _ : state)
        for (const auto& t : texts) {
            const PathMatch p1 = PatternP1().Search(t);
            const PathMatch p2 = PatternP2().Search(p1.Group(0));
            const PathMatch p5 = PatternP5().Search(t);
            n += CleanPath(p2.Group(0)).size() + p5.Group(0).size();
        }
    benchmark::DoNotOptimize(n);
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(Patterns);

} // namespace

BENCHMARK_MAIN();
