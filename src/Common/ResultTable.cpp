#include "Common/ResultTable.h"

#include "Common/SectionCatalogue.h"
#include "Common/SharedFileIo.h"

namespace lx::common {

std::string ResultDescription(std::string_view keyPath, std::string_view valueName,
                              std::string_view data) {
    std::string out(keyPath);
    out.append(" Value: ").append(valueName.empty() ? std::string_view("Default") : valueName);
    out.append(data.find('.') != std::string_view::npos ? " File Name: " : " Directory: ");
    out.append(data);
    return out;
}

std::string EncodeResultText(std::string_view text) {
    if (text.find_first_of(",\r\n\"") == std::string_view::npos)
        return std::string(text);
    const bool hasBreak = text.find_first_of("\r\n") != std::string_view::npos;
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"':
            out.append("\"\"");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\\':
            out.append(hasBreak ? "\\\\" : "\\");
            break;
        default:
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

ResultTable::ResultTable(std::string_view definitions)
    : columns_(ParseResultColumns(definitions)) {}

void ResultTable::Reset(std::filesystem::path filePath) {
    path_ = std::move(filePath);
    rows_.clear();
}

void ResultTable::Set(std::vector<std::string>& row, std::string_view column,
                      std::string_view value) const {
    const auto index = FindResultColumn(columns_, column);
    if (!index)
        return;
    const ResultColumn& def = columns_[*index];
    if (def.Kind == ResultColumnKind::Text && value.size() > def.MaxLength)
        value = value.substr(0, def.MaxLength);
    row[*index] = std::string(value);
}

void ResultTable::AppendRow(const ResultProblem& problem) {
    std::vector<std::string> row(columns_.size());
    Set(row, "CHECKED", problem.Skip ? "0" : "1");
    Set(row, "TITLE", SectionCatalogue(problem.SectionId).ProblemTitle);
    Set(row, "DESCRIPTION", ResultDescription(problem.KeyPath, problem.ValueName, problem.Data));
    Set(row, "IMAGE", "1");
    Set(row, "SCAN_CONTROLS", std::to_string(problem.SectionId));
    Set(row, "FULLPATH", problem.KeyPath);
    rows_.push_back(std::move(row));
}

bool ResultTable::AnyCheckedRow() const {
    const auto index = FindResultColumn(columns_, "CHECKED");
    if (!index)
        return false;
    for (const auto& row : rows_)
        if (row[*index] == "1")
            return true;
    return false;
}

std::string ResultTable::Value(std::size_t row, std::string_view column) const {
    const auto index = FindResultColumn(columns_, column);
    if (!index || row >= rows_.size())
        return {};
    return rows_[row][*index];
}

std::string ResultTable::HeaderLine() const {
    std::string line;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i > 0)
            line.push_back(',');
        line.append(columns_[i].Name);
    }
    return line;
}

std::string ResultTable::RowLine(std::size_t row) const {
    std::string line;
    if (row >= rows_.size())
        return line;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i > 0)
            line.push_back(',');
        const std::string& value = rows_[row][i];
        line.append(columns_[i].Kind == ResultColumnKind::Text ? EncodeResultText(value) : value);
    }
    if (line.size() > kResultLineLimit)
        line.resize(kResultLineLimit);
    return line;
}

bool ResultTable::Save() const {
    if (path_.empty())
        return false;
    std::string text = HeaderLine() + "\r\n";
    for (std::size_t row = 0; row < rows_.size(); ++row)
        text.append(RowLine(row)).append("\r\n");
    return ReplaceFileContents(path_, text);
}

} // namespace lx::common
