#pragma once
// Directory-search patterns with Windows' rules, case-insensitive (ASCII):
//   '*'  any run of characters;          '?'  one character, or none at a dot or the end;
//   "*.*" everything, also names without a dot;
//   a '.' before '*' or '?' or at the end of the pattern matches a dot or the end of the name,
//   so "*." finds names without an extension and "name.*" finds "name" as well;
//   '*' followed by '.' stops at the name's last dot ("*.txt" does not take "a.txt.bak").

#include <string>
#include <string_view>

namespace lx::platform {

class Wildcard {
public:
    explicit Wildcard(std::string_view pattern);

    bool matches(std::string_view name) const;
    // True when the pattern holds '*' or '?' (a plain name is looked up, not searched).
    bool hasWildcards() const { return wild_; }

private:
    std::string program_; // the pattern translated to DOS matching symbols
    bool wild_ = false;
};

} // namespace lx::platform
