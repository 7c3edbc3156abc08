#pragma once
// Reading the comma text in which a list of texts is kept in one registry string: items are
// separated by commas or by unquoted blanks and control characters; a double-quoted item may hold
// either, with "" standing for one quote.

#include <string>
#include <string_view>
#include <vector>

namespace lx::common {

std::vector<std::string> SplitCommaText(std::string_view text);

} // namespace lx::common
