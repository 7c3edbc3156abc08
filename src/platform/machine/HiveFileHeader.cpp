#include "platform/machine/HiveFileHeader.h"

#include "platform/files/SmallFile.h"

#include <sstream>

namespace lx::platform {

namespace {

std::string unescapeBackslashes(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\')
            ++i;
        out += s[i];
    }
    return out;
}

} // namespace

std::optional<HiveHeader> readHiveFileHeader(const std::filesystem::path& file,
                                             std::string& error) {
    // The header is a few short lines; a bounded read keeps a huge or odd file (a pipe, a
    // folder) from costing more than that.
    const auto text = readSmallFile(file, 8 * 1024);
    if (!text) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::istringstream in(*text);
    std::string line;
    if (!std::getline(in, line) || line.rfind("WINE REGISTRY Version 2", 0) != 0) {
        error = file.string() + ":1: not a registry file (no \"WINE REGISTRY Version 2\" header)";
        return std::nullopt;
    }
    HiveHeader header;
    const std::string relative = ";; All keys relative to ";
    // The header ends where the first key starts.
    for (int n = 0; n < 16 && std::getline(in, line) && (line.empty() || line[0] != '['); ++n) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(relative, 0) == 0)
            header.relativeTo = unescapeBackslashes(line.substr(relative.size()));
        else if (line.rfind("#arch=", 0) == 0)
            header.arch = line.substr(6);
    }
    return header;
}

} // namespace lx::platform
