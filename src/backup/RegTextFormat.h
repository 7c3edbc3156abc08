#pragma once
// Pieces of the registry editor's text layout shared by the backup text and the registry editor
// files: escaped names and strings, and hex lists wrapped as the registry editor wraps them.

#include <cstddef>
#include <string>
#include <string_view>

namespace lx::backup {

// A line is ended by "\" once, after a comma, it holds more than this many characters.
inline constexpr std::size_t kHexLineLimit = 76;

// `text` with every double quote and backslash preceded by a backslash.
void AppendEscaped(std::string& out, std::string_view text);

// Appends `typeWord`, a colon and the bytes as two-digit hex numbers separated by commas, then
// CR LF. `lineSoFar` is the number of characters already on the line; after each comma, once
// the line holds more than kHexLineLimit characters, it ends with "\" CR LF and the list goes on
// after two spaces.
void AppendHexList(std::string& out, std::size_t lineSoFar, std::string_view typeWord,
                   std::string_view bytes, bool upperCase);

} // namespace lx::backup
