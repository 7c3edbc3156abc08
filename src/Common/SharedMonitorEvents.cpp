#include "Common/SharedMonitorEvents.h"

#include "Common/SharedFileIo.h"
#include "Common/SharedText.h"

#include <algorithm>

namespace lx::common {

std::vector<std::string> SharedMonitorEvents::Lines() const {
    std::lock_guard guard(lock_);
    return lines_;
}

std::size_t SharedMonitorEvents::Count() const {
    std::lock_guard guard(lock_);
    return lines_.size();
}

void SharedMonitorEvents::Append(const std::vector<std::string>& lines) {
    std::lock_guard guard(lock_);
    lines_.insert(lines_.end(), lines.begin(), lines.end());
}

void SharedMonitorEvents::Clear() {
    std::lock_guard guard(lock_);
    lines_.clear();
}

void SharedMonitorEvents::RemoveLines(std::vector<std::size_t> positions) {
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::lock_guard guard(lock_);
    std::vector<std::string> kept;
    kept.reserve(lines_.size());
    auto next = positions.begin();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (next != positions.end() && *next == i) {
            ++next;
            continue;
        }
        kept.push_back(std::move(lines_[i]));
    }
    lines_ = std::move(kept);
}

bool SharedMonitorEvents::LoadFromFile(const std::filesystem::path& path) {
    const auto bytes = ReadWholeFile(path);
    if (!bytes)
        return false;
    auto lines = SplitTextLines(*bytes);
    std::lock_guard guard(lock_);
    lines_ = std::move(lines);
    return true;
}

bool SharedMonitorEvents::SaveToFile(const std::filesystem::path& path) const {
    std::string text;
    {
        std::lock_guard guard(lock_);
        for (const std::string& line : lines_)
            text.append(line).append("\r\n");
    }
    return ReplaceFileContents(path, text);
}

SharedMonitorEvents& SharedMonitorEventList() {
    static SharedMonitorEvents list;
    return list;
}

} // namespace lx::common
