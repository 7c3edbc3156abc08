#include "Common/PathCuts.h"

namespace lx::common {

namespace {

// Drops the text from the first `c` on when it stands at position 2 or later.
void cutBeforeInPlace(std::string& t, char c) {
    const auto p = t.find(c);
    if (p != std::string::npos && p >= 1)
        t.resize(p);
}

// Drops everything up to and including the first `c`, which `t` holds.
void keepAfterFirst(std::string& t, char c) {
    t.erase(0, t.find(c) + 1);
}

} // namespace

void SwitchCutInPlace(std::string& t) {
    const auto p = t.find('/');
    if (p == std::string::npos)
        return;
    // 0-based p is position p + 1; keep (p + 1) - 2 characters.
    t.resize(p < 1 ? 0 : p - 1);
}

void QuoteCutInPlace(std::string& t) {
    cutBeforeInPlace(t, '"');
}

void CaretCutInPlace(std::string& t) {
    cutBeforeInPlace(t, '^');
}

std::string SwitchCut(std::string_view t) {
    std::string s(t);
    SwitchCutInPlace(s);
    return s;
}

std::string QuoteCut(std::string_view t) {
    std::string s(t);
    QuoteCutInPlace(s);
    return s;
}

std::string CaretCut(std::string_view t) {
    std::string s(t);
    CaretCutInPlace(s);
    return s;
}

std::string CommaCut(std::string_view t) {
    std::string s(t);
    cutBeforeInPlace(s, ',');
    return s;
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
            keepAfterFirst(t, ';');
    }
    if (t.find('*') != std::string::npos)
        keepAfterFirst(t, '*');
    SwitchCutInPlace(t);
    if (const auto b = t.find('['); b != std::string::npos)
        t.erase(b);
    return t;
}

std::string LastKeyName(std::string_view t) {
    const auto p = t.rfind('\\');
    return std::string(p == std::string_view::npos ? t : t.substr(p + 1));
}

} // namespace lx::common
