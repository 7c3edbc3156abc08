#include "cli/MachinesCommand.h"

#include "cli/JsonText.h"

#include <algorithm>
#include <cstdio>

namespace lx::cli {

namespace {

void printJson(const std::vector<platform::FoundPrefix>& found, Console& io) {
    io.out << '[';
    for (std::size_t i = 0; i < found.size(); ++i) {
        const platform::FoundPrefix& p = found[i];
        io.out << (i ? ",\n " : "") << "{\"name\":" << jsonQuoted(p.name)
               << ",\"manager\":" << jsonQuoted(platform::prefixManagerId(p.manager))
               << ",\"managerName\":" << jsonQuoted(platform::prefixManagerName(p.manager))
               << ",\"path\":" << jsonQuoted(p.path.string()) << ",\"arch\":" << jsonQuoted(p.arch)
               << ",\"hiveBytes\":" << p.hiveBytes
               << ",\"wineRunning\":" << (p.wineRunning ? "true" : "false") << '}';
    }
    io.out << "]\n";
}

void printTable(const std::vector<platform::FoundPrefix>& found, Console& io) {
    if (found.empty()) {
        io.out << "No Wine prefixes found.\n";
        return;
    }
    std::size_t nameWidth = 4, managerWidth = 7;
    for (const platform::FoundPrefix& p : found) {
        nameWidth = std::max(nameWidth, p.name.size());
        managerWidth = std::max(managerWidth, platform::prefixManagerName(p.manager).size());
    }
    const auto pad = [](std::string s, std::size_t width) {
        s.resize(std::max(s.size(), width), ' ');
        return s;
    };
    io.out << pad("NAME", nameWidth) << "  " << pad("MANAGER", managerWidth)
           << "  ARCH   HIVES     PATH\n";
    for (const platform::FoundPrefix& p : found) {
        io.out << pad(p.name, nameWidth) << "  "
               << pad(std::string(platform::prefixManagerName(p.manager)), managerWidth) << "  "
               << pad(p.arch.empty() ? "?" : p.arch, 5) << "  " << pad(sizeText(p.hiveBytes), 8)
               << "  " << p.path.string();
        if (p.wineRunning)
            io.out << "  (in use by Wine: read-only)";
        io.out << '\n';
    }
}

} // namespace

std::string sizeText(std::uintmax_t bytes) {
    char buf[32];
    if (bytes >= 1024 * 1024)
        std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    else
        std::snprintf(buf, sizeof buf, "%ju KB", (bytes + 1023) / 1024);
    return buf;
}

int runMachines(const std::vector<std::string>& args, const platform::DiscoveryPlaces& places,
                Console& io) {
    bool json = false;
    for (const std::string& a : args) {
        if (a == "--json") {
            json = true;
        } else {
            io.err << "usage: lumivex-cli machines [--json]\n";
            return 2;
        }
    }
    const auto found = platform::discoverPrefixes(places);
    if (json)
        printJson(found, io);
    else
        printTable(found, io);
    return 0;
}

} // namespace lx::cli
