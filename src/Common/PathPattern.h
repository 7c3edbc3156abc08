#pragma once
// A compiled regular expression searched (not matched whole) in a text: leftmost match, "."
// matching line breaks, "$" only at the very end. Compiled once, searched from any thread.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lx::common {

class PathMatch {
public:
    bool Found() const { return found_; }
    explicit operator bool() const { return found_; }
    // Group 0 is the whole match. A group that took no part, any group after a failed search
    // and any group beyond the pattern's read as the empty text.
    std::string Group(std::size_t n) const;
    // Where group 0 starts in the searched text (meaningful only when found).
    std::size_t Offset() const { return offset_; }

private:
    friend class PathPattern;
    bool found_ = false;
    std::size_t offset_ = 0;
    std::vector<std::string> groups_;
};

class PathPattern {
public:
    // `source` is in PCRE2 syntax; an invalid pattern throws std::invalid_argument.
    explicit PathPattern(std::string_view source);
    ~PathPattern();
    PathPattern(const PathPattern&) = delete;
    PathPattern& operator=(const PathPattern&) = delete;

    // A search that exceeds the engine's backtracking limit counts as not found.
    PathMatch Search(std::string_view text) const;
    bool Contains(std::string_view text) const { return Search(text).Found(); }

    const std::string& Source() const { return source_; }

private:
    struct Code;
    std::string source_;
    std::unique_ptr<Code> code_;
};

} // namespace lx::common
