#pragma once
// Looking up one scalar in a YAML document (a Bottles "bottle.yml", a Lutris game file) by its
// path of mapping keys, such as {"game", "prefix"}. The document is read with libyaml; nesting
// and size are bounded, and anything that is not a plain mapping on the way gives nothing.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace lx::platform {

inline constexpr std::size_t kYamlMaxDepth = 64;

// The first document's scalar at `path` (keys compared ASCII case-insensitively); nothing when
// it is missing, is not a scalar, or the text is not YAML up to that point.
std::optional<std::string> yamlScalarAt(std::string_view text,
                                        std::initializer_list<std::string_view> path);

} // namespace lx::platform
