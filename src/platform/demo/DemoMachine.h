#pragma once
// The demo machine: a Wine-layout machine with realistic Windows content and a known set of
// planted faults, listed in ".lumivex/planted.tsv" so that a scan's findings can be checked.

#include <cstdint>
#include <filesystem>
#include <string>

namespace lx::platform::demo {

inline constexpr const char* kGeneratorVersion = "lumivex-demo 1";

struct DemoOptions {
    std::string arch = "win64"; // "win64" or "win32"
    std::uint64_t seed = 1;     // varies the bulk content, never the planted faults
    int scale = 1;              // multiplies the bulk content
    bool force = false;         // replace the machine parts of a non-empty folder
};

struct DemoResult {
    bool ok = false;
    std::string error;
    std::size_t keys = 0;    // registry keys written, all hives
    std::size_t values = 0;  // registry values written, all hives
    std::size_t planted = 0; // lines of planted.tsv
};

// Creates the machine in `folder` (made when missing). Refuses a non-empty folder unless
// options.force; then only the machine's own parts (hive files, dosdevices, drive_c, .lumivex)
// are replaced and anything else in the folder is left alone.
DemoResult createDemoMachine(const std::filesystem::path& folder, const DemoOptions& options);

// "~/.local/share/lumivex/demo" ($XDG_DATA_HOME when set).
std::filesystem::path defaultDemoFolder();

} // namespace lx::platform::demo
