#pragma once
// The registry monitor's change log held in memory: one ordered list of text lines for the whole
// process. The monitor service loads and appends to it, the monitor page shows and edits it.
// Every operation is whole under a lock, so a batch never shows up half-appended.

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lx::common {

class SharedMonitorEvents {
public:
    std::vector<std::string> Lines() const;
    std::size_t Count() const;

    void Append(const std::vector<std::string>& lines);
    void Clear();
    // Removes the lines at the given positions (any order; positions past the end are ignored).
    void RemoveLines(std::vector<std::size_t> positions);

    // Replaces the list with the file's lines (CR LF, LF or CR ends a line); false, and the list
    // left as it was, when the file cannot be read.
    bool LoadFromFile(const std::filesystem::path& path);
    // Writes every line ended by CR LF, replacing the file in one step.
    bool SaveToFile(const std::filesystem::path& path) const;

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

// The process-wide list, created empty on first use.
SharedMonitorEvents& SharedMonitorEventList();

} // namespace lx::common
