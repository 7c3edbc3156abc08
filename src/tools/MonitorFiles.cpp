/*
 * Reads and writes the monitor's key list and change log as CRLF-terminated lines, with the log's
 * escaping applied line by line. Both paths come from the application folder mapped to a host path
 * and are empty when there is no mapping. The log reader keeps only whole five-line records and
 * decodes each line, and the writer encodes every line before replacing the file.
 */
#include "tools/MonitorFiles.h"

#include "Common/SharedAppFolder.h"
#include "Common/SharedFileIo.h"
#include "Common/SharedText.h"

namespace lx::tools {

namespace {

// Prefix that marks a stored log line as percent-encoded.
constexpr std::string_view kEscapeMark = "%%";

// Returns -1 for any character that is not a hex digit, and DecodeLogLine then keeps the "%" as
// written.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Returns an empty path when the application file has no host path.
std::filesystem::path appFile(std::string_view name) {
    const auto path = common::MachineHostPath(common::ApplicationFile(name));
    return path ? *path : std::filesystem::path();
}

} // namespace

// Only lines with a CR or LF, or that start with the mark, are encoded. For example, "a\nb"
// becomes "%%a%0Ab", "%%x" becomes "%%%25%25x", and "50%" stays "50%" because it needs no
// encoding.
std::string EncodeLogLine(std::string_view text) {
    const bool needs = text.find_first_of("\r\n") != std::string_view::npos ||
                       text.substr(0, kEscapeMark.size()) == kEscapeMark;
    if (!needs)
        return std::string(text);
    std::string out(kEscapeMark);
    for (const char c : text) {
        if (c == '%')
            out += "%25";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

// After the mark is removed, each "%" followed by two hex digits becomes that byte. For example,
// "%%%25%25x" becomes "%25%25x", which decodes to "%%x".
std::string DecodeLogLine(std::string_view stored) {
    if (stored.substr(0, kEscapeMark.size()) != kEscapeMark)
        return std::string(stored);
    stored.remove_prefix(kEscapeMark.size());
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '%' && i + 2 < stored.size() && hexValue(stored[i + 1]) >= 0 &&
            hexValue(stored[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(stored[i + 1]) * 16 + hexValue(stored[i + 2]));
            i += 2;
        } else {
            out += stored[i]; // a foreign "%" is kept as written
        }
    }
    return out;
}

std::vector<std::string> ReadMonitorKeys(const std::filesystem::path& file) {
    std::vector<std::string> keys;
    const auto bytes = common::ReadWholeFile(file);
    if (!bytes)
        return keys;
    for (std::string& line : common::SplitTextLines(*bytes)) {
        // Lines made only of spaces or tabs are dropped; other lines are kept with any surrounding
        // whitespace.
        if (line.find_first_not_of(" \t") != std::string::npos)
            keys.push_back(std::move(line));
    }
    return keys;
}

bool WriteMonitorKeys(const std::filesystem::path& file, const std::vector<std::string>& keys) {
    std::string text;
    // Every key, the last one included, is followed by CRLF.
    for (const std::string& key : keys)
        text.append(key).append("\r\n");
    return common::ReplaceFileContents(file, text);
}

bool ReadMonitorLog(const std::filesystem::path& file, std::vector<std::string>& lines) {
    const auto bytes = common::ReadWholeFile(file);
    if (!bytes)
        return false;
    std::vector<std::string> stored = common::SplitTextLines(*bytes);
    // Cuts the list down to a multiple of five, so 12 lines keep the first 10.
    stored.resize(stored.size() - stored.size() % kRecordLines);
    lines.clear();
    lines.reserve(stored.size());
    for (const std::string& line : stored)
        lines.push_back(DecodeLogLine(line));
    return true;
}

bool WriteMonitorLog(const std::filesystem::path& file, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text.append(EncodeLogLine(line)).append("\r\n");
    return common::ReplaceFileContents(file, text);
}

std::filesystem::path MonitorKeysPath() {
    return appFile(kMonitorKeysFile);
}

std::filesystem::path MonitorLogPath() {
    return appFile(kMonitorLogFile);
}

} // namespace lx::tools
