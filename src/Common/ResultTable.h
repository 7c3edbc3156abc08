#pragma once
// The result table of a scheduled report-only scan: one row per problem, saved as a
// comma-separated file (header line, then one line per row, CR LF line ends).

#include "Common/ResultTableColumns.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lx::common {

// A row line longer than this (encoded, without its line break) is cut.
inline constexpr std::size_t kResultLineLimit = 2048;

// One problem as the scan session hands it over.
struct ResultProblem {
    bool Skip = false;
    std::uint8_t SectionId = 0;
    std::string KeyPath;
    std::string ValueName; // empty means the key's default value
    std::string Data;      // the file or folder the entry refers to
};

// "<key path> Value: <value name or Default>" then " File Name: <data>" when the data holds a
// ".", otherwise " Directory: <data>".
std::string ResultDescription(std::string_view keyPath, std::string_view valueName,
                              std::string_view data);

// A text field as the file holds it: between double quotes (quotes doubled, CR as \r, LF as \n)
// when it holds a comma, CR, LF or double quote, otherwise unchanged. In a quoted field that holds
// a line break, backslashes are doubled so that \r and \n stay unambiguous.
std::string EncodeResultText(std::string_view text);

class ResultTable {
public:
    explicit ResultTable(std::string_view definitions = kResultColumnDefinitions);

    // Starts an empty table for a new result file; no file is written yet.
    void Reset(std::filesystem::path filePath);
    // One row filled as the scan session fills it.
    void AppendRow(const ResultProblem& problem);
    // Writes the header and every row to the file path, replacing the file. False when there is no
    // path or the file cannot be written.
    bool Save() const;
    // True when some row has CHECKED set.
    bool AnyCheckedRow() const;

    const std::filesystem::path& FilePath() const { return path_; }
    const std::vector<ResultColumn>& Columns() const { return columns_; }
    std::size_t RowCount() const { return rows_.size(); }
    // A stored value by row and column name (ignoring case); empty for an unknown column.
    std::string Value(std::size_t row, std::string_view column) const;

    std::string HeaderLine() const;
    std::string RowLine(std::size_t row) const;

private:
    void Set(std::vector<std::string>& row, std::string_view column, std::string_view value) const;

    std::vector<ResultColumn> columns_;
    std::filesystem::path path_;
    std::vector<std::vector<std::string>> rows_;
};

} // namespace lx::common
