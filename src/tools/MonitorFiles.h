#pragma once
// The registry monitor's two files in the application folder: "regmonitor.dat", the watched
// keys (one full key path a line), and "monitor.dat", the change log (five lines a record).
//
// A change log line that holds a line break, or that begins with the escape mark "%%", is
// written as "%%" followed by the text with "%", CR and LF percent-encoded; every other line is
// written as it is. So every record stays five lines in the file and reads back to the same
// texts, and files without such lines look as they always did.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lx::tools {

inline constexpr std::string_view kMonitorKeysFile = "regmonitor.dat";
inline constexpr std::string_view kMonitorLogFile = "monitor.dat";
inline constexpr std::size_t kRecordLines = 5;

// One change log line as stored, and back.
std::string EncodeLogLine(std::string_view text);
std::string DecodeLogLine(std::string_view stored);

// The watched keys; blank lines are dropped. Nothing for a missing or unreadable file.
std::vector<std::string> ReadMonitorKeys(const std::filesystem::path& file);
bool WriteMonitorKeys(const std::filesystem::path& file, const std::vector<std::string>& keys);

// The whole records the log holds (a torn last record is left out); false when the file
// cannot be read. The file itself is not touched.
bool ReadMonitorLog(const std::filesystem::path& file, std::vector<std::string>& lines);
// Replaces the file in one step.
bool WriteMonitorLog(const std::filesystem::path& file, const std::vector<std::string>& lines);

// Host paths of the two files in the installed machine's application folder; empty without one.
std::filesystem::path MonitorKeysPath();
std::filesystem::path MonitorLogPath();

} // namespace lx::tools
