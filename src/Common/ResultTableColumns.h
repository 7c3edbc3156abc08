#pragma once
// Column definitions of the scheduled-scan result table: "NAME:!" a boolean, "NAME:%" an
// integer, "NAME:$N" a text of at most N characters, items separated by commas.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::common {

inline constexpr std::string_view kResultColumnDefinitions =
    "CHECKED:!,TITLE:$10000,DESCRIPTION:$10000,IMAGE:%,ERROR_REASON:%,TYPE_OF_FIX:%,"
    "SCAN_CONTROLS:%,SECTION:%,VALUE_NAME:$10000,VALUE:$10000,FILE_NAME:$10000,"
    "UNINST_REG_PATH:$10000,FULLPATH:$10000";

enum class ResultColumnKind { Boolean, Integer, Text };

struct ResultColumn {
    std::string Name;
    ResultColumnKind Kind = ResultColumnKind::Text;
    std::size_t MaxLength = 0; // texts only
};

// Items without a name are skipped; an unknown kind is a text; "$" without a usable number is a
// text without limit.
std::vector<ResultColumn> ParseResultColumns(std::string_view definitions);

// Position of the column whose name matches ignoring case.
std::optional<std::size_t> FindResultColumn(const std::vector<ResultColumn>& columns,
                                            std::string_view name);

} // namespace lx::common
