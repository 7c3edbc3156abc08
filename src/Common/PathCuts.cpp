#include "Common/PathCuts.h"

namespace lx::common {

namespace {

// Text before the first `c` when it stands at position 2 or later; otherwise unchanged.
std::string cutBefore(std::string_view t, char c) {
    const auto p = t.find(c);
    if (p != std::string_view::npos && p >= 1)
        return std::string(t.substr(0, p));
    return std::string(t);
}

std::string afterFirst(std::string_view t, char c) {
    return std::string(t.substr(t.find(c) + 1));
}

} // namespace

std::string SwitchCut(std::string_view t) {
    const auto p = t.find('/');
    if (p == std::string_view::npos)
        return std::string(t);
    // 0-based p is position p + 1; keep (p + 1) - 2 characters.
    return p < 1 ? std::string() : std::string(t.substr(0, p - 1));
}

std::string QuoteCut(std::string_view t) {
    return cutBefore(t, '"');
}
std::string CaretCut(std::string_view t) {
    return cutBefore(t, '^');
}
std::string CommaCut(std::string_view t) {
    return cutBefore(t, ',');
}

std::string CleanPath(std::string_view text) {
    std::string t(text);
    if (!t.empty() && t.front() == '"')
        t.erase(0, 1);
    if (const auto q = t.find('"'); q != std::string::npos && q + 1 == t.size())
        t.pop_back();
    // A trailing separator is dropped before each cut, so "x;C:\a.exe;" yields the path
    // rather than the empty text after it.
    for (int round = 0; round < 2; ++round) {
        if (const auto s = t.find(';'); s != std::string::npos && s + 1 == t.size())
            t.pop_back();
        if (t.find(';') != std::string::npos)
            t = afterFirst(t, ';');
    }
    if (t.find('*') != std::string::npos)
        t = afterFirst(t, '*');
    t = SwitchCut(t);
    if (const auto b = t.find('['); b != std::string::npos)
        t.erase(b);
    return t;
}

std::string LastKeyName(std::string_view t) {
    const auto p = t.rfind('\\');
    return std::string(p == std::string_view::npos ? t : t.substr(p + 1));
}

} // namespace lx::common
