#include "Common/ResultTableColumns.h"

#include "platform/text/Encoding.h"

#include <charconv>
#include <limits>

namespace lx::common {

std::vector<ResultColumn> ParseResultColumns(std::string_view definitions) {
    std::vector<ResultColumn> columns;
    while (!definitions.empty()) {
        const auto comma = definitions.find(',');
        const std::string_view item = definitions.substr(0, comma);
        definitions.remove_prefix(comma == std::string_view::npos ? definitions.size() : comma + 1);
        const auto colon = item.find(':');
        ResultColumn column;
        column.Name = std::string(item.substr(0, colon));
        if (column.Name.empty())
            continue;
        const std::string_view kind =
            colon == std::string_view::npos ? std::string_view() : item.substr(colon + 1);
        column.MaxLength = std::numeric_limits<std::size_t>::max();
        if (kind == "!") {
            column.Kind = ResultColumnKind::Boolean;
        } else if (kind == "%") {
            column.Kind = ResultColumnKind::Integer;
        } else if (kind.size() > 1 && kind.front() == '$') {
            std::size_t limit = 0;
            const auto digits = kind.substr(1);
            const auto [end, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), limit);
            if (ec == std::errc() && end == digits.data() + digits.size())
                column.MaxLength = limit;
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

std::optional<std::size_t> FindResultColumn(const std::vector<ResultColumn>& columns,
                                            std::string_view name) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (text::equalsNoCase(columns[i].Name, name))
            return i;
    return std::nullopt;
}

} // namespace lx::common
