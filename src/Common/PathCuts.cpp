#include "Common/PathCuts.h"

#include "Common/NoCaseText.h"

namespace lx::common {

namespace {

// Drops the text from the first `c` on when it stands at position 2 or later.
void cutBeforeInPlace(std::string& t, char c) {
    const auto p = t.find(c);
    if (p != std::string::npos && p >= 1)
        t.resize(p);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view t) {
    while (!t.empty() && isBlank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && isBlank(t.back()))
        t.remove_suffix(1);
    return t;
}

// Drops everything up to and including the first `c`, which `t` holds.
void keepAfterFirst(std::string& t, char c) {
    t.erase(0, t.find(c) + 1);
}

} // namespace

void SwitchCutInPlace(std::string& t) {
    std::size_t p = 0;
    for (;; ++p) {
        p = t.find('/', p);
        if (p == std::string::npos)
            return;
        if (p == 0 || isBlank(t[p - 1]))
            break;
    }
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

std::optional<std::string> RundllLibrary(std::string_view t) {
    t = trimBlanks(t);
    const bool quoted = !t.empty() && t.front() == '"';
    if (quoted)
        t.remove_prefix(1);
    // The program ends at its closing quote, or (bare) at the first blank or quote.
    const std::size_t end = quoted ? t.find('"') : t.find_first_of(" \t\"");
    if (end == std::string_view::npos)
        return std::nullopt;
    const std::string_view program = t.substr(0, end);
    const std::size_t slash = program.find_last_of("\\/");
    const std::string_view name =
        slash == std::string_view::npos ? program : program.substr(slash + 1);
    if (!EqualsUpper(name, "RUNDLL32") && !EqualsUpper(name, "RUNDLL32.EXE"))
        return std::nullopt;
    std::string_view rest = t.substr(end);
    if (!rest.empty() && rest.front() == '"')
        rest.remove_prefix(1);
    rest = trimBlanks(rest);
    std::string_view library;
    if (!rest.empty() && rest.front() == '"') {
        rest.remove_prefix(1);
        library = rest.substr(0, rest.find('"'));
    } else {
        // Unquoted, the library runs to the comma before the entry point (blanks included).
        library = rest.substr(0, rest.find(','));
    }
    library = trimBlanks(library);
    if (library.empty())
        return std::nullopt;
    return std::string(library);
}

bool IsRundllCommand(std::string_view t) {
    return RundllLibrary(t).has_value();
}

bool StartsWithDrivePath(std::string_view t) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return t.size() >= 3 && letter(t[0]) && t[1] == ':' && t[2] == '\\';
}

void CutArgumentsInPlace(std::string& t) {
    // Every rundll32 line holds "32": most texts are passed over without being parsed.
    if (t.find("32") != std::string::npos)
        if (auto library = RundllLibrary(t); library && StartsWithDrivePath(*library))
            t = std::move(*library);
    SwitchCutInPlace(t);
    QuoteCutInPlace(t);
    CaretCutInPlace(t);
}

std::string LastKeyName(std::string_view t) {
    const auto p = t.rfind('\\');
    return std::string(p == std::string_view::npos ? t : t.substr(p + 1));
}

} // namespace lx::common
