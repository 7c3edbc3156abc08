#include "platform/machine/HiveFileHeader.h"

#include "platform/files/SmallFile.h"

#include <string_view>

namespace lx::platform {

namespace {

// The header is a few short lines; no more than this is read before the format is known (a
// file that is a link to an endless device must not be read whole).
constexpr std::size_t kHeaderBytes = 64 * 1024;

std::string unescapeBackslashes(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\')
            ++i;
        out += s[i];
    }
    return out;
}

// The first bytes of a regular file; null with `error` for anything else.
std::optional<std::string> readStart(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file.string() +
                (std::filesystem::exists(file, ec) ? ": not a regular file" : ": cannot be read");
        return std::nullopt;
    }
    auto bytes = readSmallFile(file, kHeaderBytes);
    if (!bytes)
        error = file.string() + ": cannot be read";
    return bytes;
}

} // namespace

std::optional<HiveHeader> readHiveFileHeader(const std::filesystem::path& file,
                                             std::string& error) {
    std::optional<std::string> start = readStart(file, error);
    if (!start)
        return std::nullopt;
    std::string_view rest = *start;
    auto nextLine = [&rest](std::string_view& line) {
        if (rest.empty())
            return false;
        const std::size_t end = rest.find('\n');
        line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || !line.starts_with("WINE REGISTRY Version 2")) {
        error = file.string() + ":1: not a registry file (no \"WINE REGISTRY Version 2\" header)";
        return std::nullopt;
    }
    HiveHeader header;
    constexpr std::string_view relative = ";; All keys relative to ";
    // The header ends where the first key starts.
    for (int n = 0; n < 16 && nextLine(line) && (line.empty() || line[0] != '['); ++n) {
        if (line.starts_with(relative))
            header.relativeTo = unescapeBackslashes(line.substr(relative.size()));
        else if (line.starts_with("#arch="))
            header.arch = std::string(line.substr(6));
    }
    return header;
}

} // namespace lx::platform
