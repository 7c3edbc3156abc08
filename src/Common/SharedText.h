#pragma once
// Small text helpers shared by the pages.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lx::common {

// The field with the zero-based index of the text split at the delimiter (which may be longer
// than one character). Empty when the index is negative, the text or the field is empty, or the
// field does not exist. A field that itself begins with the delimiter (ignoring case) is empty.
std::string ExtractField(std::string_view text, int index, std::string_view delimiter);

// True when the list holds the text, ignoring case.
bool ListContains(const std::vector<std::string>& list, std::string_view text);

// The integer made of the text's "-" and digit characters; 0 when they do not form one.
std::int64_t DigitsValue(std::string_view text);

// "," between groups of three digits from the right: 1234567 gives 1,234,567. A leading minus
// sign is not a digit and never gets a comma after it.
std::string GroupThousands(std::string_view digits);

// The text without any occurrence of the character.
std::string RemoveChar(std::string_view text, char c);

// The text's lines; CR LF, LF or a lone CR ends a line, and a final line break adds no empty line.
std::vector<std::string> SplitTextLines(std::string_view text);

} // namespace lx::common
