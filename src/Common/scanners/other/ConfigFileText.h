#pragma once
// Reads a configuration file of the machine (a Windows path) as text lines through the Win32
// file calls. Lines end at CR LF, LF or CR; a final line break adds no empty line. A UTF-8 or
// UTF-16 byte-order mark is honoured; other files are single-byte text as they stand.

#include <optional>
#include <string>
#include <vector>

namespace lx::common {

// Nothing when the file cannot be opened or read.
std::optional<std::vector<std::string>> ReadConfigFileLines(const std::string& windowsPath);

// The lines of a text already read (exposed for the line-break rules).
std::vector<std::string> SplitConfigLines(const std::string& bytes);

} // namespace lx::common
