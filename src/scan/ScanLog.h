#pragma once
// The scan log: a text file of the machine to which the scan and the repair append lines.

#include <string>
#include <string_view>

namespace lx::scan {

class ScanLog {
public:
    ScanLog() = default;
    // An empty path means logging is off.
    explicit ScanLog(std::string windowsPath) : path_(std::move(windowsPath)) {}
    bool Enabled() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    // Appends the line and CR LF, creating the file when missing; a line that cannot be
    // written is dropped.
    void Append(std::string_view line) const;

private:
    std::string path_;
};

} // namespace lx::scan
