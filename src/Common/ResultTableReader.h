#pragma once
// How the scheduled scan results page reads result files. It does not interpret quotes: fields
// are the texts between commas.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::common {

inline constexpr int kResultSectionField = 6;
inline constexpr int kResultDescriptionField = 2;

// The text between the index-th and the next comma (from 0); empty when there is no such field.
std::string ResultLineField(std::string_view line, int index);

// The file's lines, or nothing with a message in error when it cannot be read.
std::optional<std::vector<std::string>> ReadResultLines(const std::filesystem::path& path,
                                                        std::string* error = nullptr);

// Distinct (section, description) pairs over the lines after the header.
std::size_t CountResultErrors(const std::vector<std::string>& lines);

// The section number a section field names: its integer value (0 when it is not one), low 7 bits.
int ResultSectionNumber(std::string_view field);

struct ResultSectionGroup {
    std::string Field;                     // the section field as written
    int SectionId = 0;                     // ResultSectionNumber of it
    std::string Name;                      // the section catalogue's results name
    std::vector<std::string> Descriptions; // distinct, in order of first appearance
};

// The sections in order of first appearance, each with its distinct descriptions.
std::vector<ResultSectionGroup> GroupResultLines(const std::vector<std::string>& lines);

// The key path of a description node: the text before "Value:", cut at the last blank of that
// part; the whole text when it has no "Value:".
std::string ResultNodeKeyPath(std::string_view nodeText);

// "Scan Only" when the file name holds "SO" (case-sensitive), otherwise "Scan and Fix".
std::string ResultProcessType(std::string_view fileName);

struct ResultFileEntry {
    std::string FileName;
    std::filesystem::file_time_type Modified;
    std::string ProcessType;
    std::size_t Errors = 0; // 0 when the file cannot be read
};

// The regular files of the folder whose names end exactly in ".csv", in directory order.
std::vector<ResultFileEntry> ListResultFiles(const std::filesystem::path& folder);

} // namespace lx::common
