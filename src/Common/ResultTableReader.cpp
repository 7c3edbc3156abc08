#include "Common/ResultTableReader.h"

#include "Common/SectionCatalogue.h"
#include "Common/SharedFileIo.h"
#include "Common/SharedText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <set>
#include <utility>

namespace lx::common {

std::string ResultLineField(std::string_view line, int index) {
    if (index < 0)
        return {};
    std::size_t start = 0;
    for (int k = 0; k < index; ++k) {
        const auto comma = line.find(',', start);
        if (comma == std::string_view::npos)
            return {};
        start = comma + 1;
    }
    const auto end = line.find(',', start);
    return std::string(line.substr(start, end == std::string_view::npos ? end : end - start));
}

std::optional<std::vector<std::string>> ReadResultLines(const std::filesystem::path& path,
                                                        std::string* error) {
    const auto bytes = ReadWholeFile(path);
    if (!bytes) {
        if (error)
            *error = "Cannot open file \"" + path.string() + "\".";
        return std::nullopt;
    }
    return SplitTextLines(*bytes);
}

std::size_t CountResultErrors(const std::vector<std::string>& lines) {
    std::set<std::pair<std::string, std::string>> pairs;
    for (std::size_t i = 1; i < lines.size(); ++i)
        pairs.emplace(ResultLineField(lines[i], kResultSectionField),
                      ResultLineField(lines[i], kResultDescriptionField));
    return pairs.size();
}

int ResultSectionNumber(std::string_view field) {
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (ec != std::errc() || end != field.data() + field.size())
        value = 0;
    return static_cast<int>(static_cast<std::uint32_t>(value) & 0x7F);
}

std::vector<ResultSectionGroup> GroupResultLines(const std::vector<std::string>& lines) {
    std::vector<ResultSectionGroup> groups;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string field = ResultLineField(lines[i], kResultSectionField);
        std::string description = ResultLineField(lines[i], kResultDescriptionField);
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const ResultSectionGroup& g) { return g.Field == field; });
        if (group == groups.end()) {
            ResultSectionGroup fresh;
            fresh.SectionId = ResultSectionNumber(field);
            fresh.Name = std::string(SectionCatalogue(fresh.SectionId).ResultsName);
            fresh.Field = std::move(field);
            groups.push_back(std::move(fresh));
            group = std::prev(groups.end());
        }
        auto& list = group->Descriptions;
        if (std::find(list.begin(), list.end(), description) == list.end())
            list.push_back(std::move(description));
    }
    return groups;
}

std::string ResultNodeKeyPath(std::string_view nodeText) {
    const auto marker = nodeText.find("Value:");
    if (marker == std::string_view::npos)
        return std::string(nodeText);
    const std::string_view before = nodeText.substr(0, marker);
    const auto blank = before.rfind(' ');
    return std::string(blank == std::string_view::npos ? before : before.substr(0, blank));
}

std::string ResultProcessType(std::string_view fileName) {
    return fileName.find("SO") != std::string_view::npos ? "Scan Only" : "Scan and Fix";
}

std::vector<ResultFileEntry> ListResultFiles(const std::filesystem::path& folder) {
    std::vector<ResultFileEntry> entries;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() < 4 || name.compare(name.size() - 4, 4, ".csv") != 0)
            continue;
        std::error_code statError;
        if (!it->is_regular_file(statError))
            continue;
        ResultFileEntry entry;
        entry.FileName = name;
        entry.Modified = it->last_write_time(statError);
        entry.ProcessType = ResultProcessType(name);
        if (const auto lines = ReadResultLines(it->path()))
            entry.Errors = CountResultErrors(*lines);
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace lx::common
