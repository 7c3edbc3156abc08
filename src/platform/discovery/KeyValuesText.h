#pragma once
// Valve's KeyValues text, the format of Steam's "libraryfolders.vdf" and "appmanifest_*.acf":
//
//     "AppState"
//     {
//         "appid"   "620"
//         "name"    "Portal 2"
//     }
//
// Keys and values are quoted or bare words, "//" starts a comment, "[$WIN32]"-style conditions
// after an entry are ignored. Reading is bounded (nesting depth, number of entries) so that any
// file, however odd, costs little and never exhausts the stack.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::platform {

struct KeyValuesNode {
    std::string key;
    std::string value; // empty for a block
    bool block = false;
    std::vector<KeyValuesNode> children;

    // The first child of that key (ASCII case-insensitive), or null.
    const KeyValuesNode* child(std::string_view name) const;
    // The value of the first child of that key that is a value, or empty.
    std::string valueOf(std::string_view name) const;
};

inline constexpr std::size_t kKeyValuesMaxDepth = 32;
inline constexpr std::size_t kKeyValuesMaxEntries = 100000;

// A block holding the file's top-level entries; nothing, with `error`, when the text is not
// KeyValues or breaks a bound.
std::optional<KeyValuesNode> parseKeyValues(std::string_view text, std::string* error = nullptr);

} // namespace lx::platform
