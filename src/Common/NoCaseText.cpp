#include "Common/NoCaseText.h"

#include <cstring>

namespace lx::common {

namespace {

inline unsigned char upper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

// True when text[at..] starts with the upper-case needle, ignoring the case of text.
inline bool matchesAt(const unsigned char* text, const unsigned char* needle, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (upper(text[i]) != needle[i])
            return false;
    return true;
}

} // namespace

std::size_t FindNoCase(std::string_view text, std::string_view upperNeedle, std::size_t from) {
    const std::size_t n = upperNeedle.size();
    if (from > text.size() || text.size() - from < n)
        return std::string_view::npos;
    if (n == 0)
        return from;
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const auto* needle = reinterpret_cast<const unsigned char*>(upperNeedle.data());
    const std::size_t lastStart = text.size() - n;

    // Candidates come from memchr on one character of the needle: one that has no other case
    // (preferably not a backslash, which paths are full of), else the first in both cases.
    std::size_t anchor = n;
    for (std::size_t i = 0; i < n; ++i) {
        const bool letter = needle[i] >= 'A' && needle[i] <= 'Z';
        if (letter)
            continue;
        if (anchor == n || (needle[anchor] == '\\' && needle[i] != '\\'))
            anchor = i;
        if (needle[i] != '\\')
            break;
    }
    if (anchor < n) {
        const unsigned char c = needle[anchor];
        const unsigned char* at = t + from + anchor;
        const unsigned char* end = t + lastStart + anchor + 1;
        while (at < end) {
            at = static_cast<const unsigned char*>(
                std::memchr(at, c, static_cast<size_t>(end - at)));
            if (!at)
                break;
            const unsigned char* start = at - anchor;
            if (matchesAt(start, needle, n))
                return static_cast<std::size_t>(start - t);
            ++at;
        }
        return std::string_view::npos;
    }

    // Letters only: the places of the first letter in each case, each looked for again only
    // once it has been tried.
    const unsigned char first = needle[0];
    const unsigned char* end = t + lastStart + 1;
    auto next = [&](const unsigned char* at, unsigned char c) -> const unsigned char* {
        if (at >= end)
            return nullptr;
        return static_cast<const unsigned char*>(std::memchr(at, c, static_cast<size_t>(end - at)));
    };
    const unsigned char* up = next(t + from, first);
    const unsigned char* low = next(t + from, static_cast<unsigned char>(first + 32));
    while (up || low) {
        const bool takeUp = up && (!low || up < low);
        const unsigned char* at = takeUp ? up : low;
        if (matchesAt(at + 1, needle + 1, n - 1))
            return static_cast<std::size_t>(at - t);
        if (takeUp)
            up = next(at + 1, first);
        else
            low = next(at + 1, static_cast<unsigned char>(first + 32));
    }
    return std::string_view::npos;
}

bool EqualsUpper(std::string_view text, std::string_view upperText) {
    return text.size() == upperText.size() &&
           matchesAt(reinterpret_cast<const unsigned char*>(text.data()),
                     reinterpret_cast<const unsigned char*>(upperText.data()), text.size());
}

} // namespace lx::common
