#pragma once
// ASCII case-insensitive searches that compare in place: the walks test every key path and
// value against the exclusion and skip lists, and an upper-cased copy each time cost more than
// the test.

#include <cstddef>
#include <string_view>

namespace lx::common {

// Where `upperNeedle` (already upper case) first occurs in `text` at or after `from`, ignoring
// the ASCII case of `text`; npos when it does not. An empty needle occurs at `from`.
std::size_t FindNoCase(std::string_view text, std::string_view upperNeedle, std::size_t from = 0);

inline bool ContainsNoCase(std::string_view text, std::string_view upperNeedle) {
    return FindNoCase(text, upperNeedle) != std::string_view::npos;
}

// `text` upper-cased (ASCII) equals `upper`.
bool EqualsUpper(std::string_view text, std::string_view upper);

} // namespace lx::common
