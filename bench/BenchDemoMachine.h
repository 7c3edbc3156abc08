#pragma once
// The demo machine a timing program works on: the one --machine names, or a new one of the given
// scale in the temporary folder, removed again when the program ends. Declare it before the
// session that opens it, so that the session closes first.

#include "platform/demo/DemoMachine.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace lx::bench {

struct BenchOptions {
    int scale = 30;
    std::filesystem::path machine; // empty: make one
};

// "--scale N" and "--machine DIR" wherever they stand; other arguments are the program's own.
inline BenchOptions benchOptions(int argc, char** argv, int defaultScale) {
    BenchOptions options;
    options.scale = defaultScale;
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--scale")
            options.scale = std::stoi(argv[++i]);
        else if (arg == "--machine")
            options.machine = argv[++i];
    }
    return options;
}

class BenchDemoMachine {
public:
    BenchDemoMachine(const std::string& program, std::filesystem::path given, int scale)
        : dir_(std::move(given)) {
        if (!dir_.empty())
            return;
        dir_ = std::filesystem::temp_directory_path() /
               ("lumivex-" + program + "-" + std::to_string(::getpid()));
        platform::demo::DemoOptions options;
        options.scale = scale;
        const auto result = platform::demo::createDemoMachine(dir_, options);
        if (!result.ok) {
            std::fprintf(stderr, "%s: %s\n", program.c_str(), result.error.c_str());
            ok_ = false;
        }
        made_ = true;
    }
    ~BenchDemoMachine() {
        if (made_) {
            std::error_code ec;
            std::filesystem::remove_all(dir_, ec);
        }
    }
    BenchDemoMachine(const BenchDemoMachine&) = delete;
    BenchDemoMachine& operator=(const BenchDemoMachine&) = delete;

    bool ok() const { return ok_; }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    bool made_ = false;
    bool ok_ = true;
};

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace lx::bench
