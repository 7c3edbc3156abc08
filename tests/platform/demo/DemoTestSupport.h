#pragma once
// Shared by the demo machine tests: temporary folders, generated machines (made once per
// architecture and test program), file reading and a Windows-path lookup on drive_c that does
// not use the machine's own file layer.

#include "platform/demo/DemoContent.h"
#include "platform/demo/DemoMachine.h"
#include "platform/text/Encoding.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <stdlib.h>
#include <string>
#include <vector>

namespace demo_test {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "lumivex-demo-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

inline std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A machine generated once per architecture for the whole test program.
struct GeneratedMachine {
    TempFolder folder;
    fs::path dir;
    lx::platform::demo::DemoResult result;
};

inline const GeneratedMachine& generated(const std::string& arch) {
    static std::map<std::string, std::unique_ptr<GeneratedMachine>> machines;
    auto& m = machines[arch];
    if (!m) {
        m = std::make_unique<GeneratedMachine>();
        m->dir = m->folder.path() / "machine";
        lx::platform::demo::DemoOptions options;
        options.arch = arch;
        m->result = lx::platform::demo::createDemoMachine(m->dir, options);
    }
    return *m;
}

struct PlantedLine {
    int section = 0;
    std::string keyPath, valueName;
    int view = 0;
    bool trap = false; // a value a correct scan must not report
};

// The planted faults, or with `traps` the traps.
inline std::vector<PlantedLine> readPlanted(const fs::path& machine, bool traps = false) {
    std::vector<PlantedLine> out;
    std::istringstream in(readFile(machine / ".lumivex" / "planted.tsv"));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> cols;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cols.push_back(line.substr(start, tab - start));
        cols.push_back(line.substr(start));
        if (cols.size() != 5 || (cols[4] != "fault" && cols[4] != "trap"))
            throw std::runtime_error("planted.tsv: not a fault or trap line: " + line);
        if ((cols[4] == "trap") == traps)
            out.push_back({std::stoi(cols[0]), cols[1], cols[2], std::stoi(cols[3]), traps});
    }
    return out;
}

// The host path of a Windows path on C:, matching each component ignoring case as Windows
// does; empty when some component does not exist.
inline fs::path findOnDriveC(const fs::path& machine, const std::string& winPath) {
    if (winPath.size() < 3 || lx::text::asciiUpper(winPath.substr(0, 3)) != "C:\\")
        return {};
    fs::path cur = machine / "drive_c";
    std::istringstream parts(winPath.substr(3));
    std::string part;
    while (std::getline(parts, part, '\\')) {
        if (part.empty())
            continue;
        if (!fs::is_directory(cur))
            return {};
        fs::path match;
        for (const auto& e : fs::directory_iterator(cur))
            if (lx::text::equalsNoCase(e.path().filename().string(), part)) {
                match = e.path();
                break;
            }
        if (match.empty())
            return {};
        cur = match;
    }
    return cur;
}

} // namespace demo_test
