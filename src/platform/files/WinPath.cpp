#include "platform/files/WinPath.h"

#include "platform/text/Encoding.h"

namespace lx::platform {

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool isDriveLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string_view stripTrailingDotsAndSpaces(std::string_view c) {
    while (!c.empty() && (c.back() == '.' || c.back() == ' '))
        c.remove_suffix(1);
    return c;
}

void applyComponent(std::vector<std::string>& out, std::string_view c, bool keepAsWritten) {
    if (c.empty() || c == ".")
        return;
    if (c == "..") {
        if (!out.empty())
            out.pop_back();
        return;
    }
    if (!keepAsWritten) {
        c = stripTrailingDotsAndSpaces(c);
        if (c.empty()) // "...": nothing left, Windows treats it as the folder itself
            return;
    }
    out.emplace_back(c);
}

} // namespace

std::string WinPath::text() const {
    std::string s{drive, ':', '\\'};
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i)
            s += '\\';
        s += components[i];
    }
    return s;
}

std::optional<WinPath> WinPath::parse(std::string_view text) {
    static const WinPath root{};
    return parse(text, root);
}

std::optional<WinPath> WinPath::parse(std::string_view text, const WinPath& currentDirectory,
                                      bool keepLastAsWritten) {
    if (text.empty() || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (text.size() >= 4 && isSeparator(text[0]) && isSeparator(text[1]) && text[2] == '?' &&
        isSeparator(text[3]))
        text.remove_prefix(4);
    else if (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1]))
        return std::nullopt; // UNC share or device namespace: no drive of this machine

    WinPath result;
    std::string_view rest = text;
    if (rest.size() >= 2 && rest[1] == ':') {
        if (!isDriveLetter(rest[0]))
            return std::nullopt;
        result.drive = text::asciiUpper(rest[0]);
        rest.remove_prefix(2);
        if (rest.empty() || !isSeparator(rest[0])) {
            // "C:x": relative to the current folder when it is on that drive, else to the root.
            if (currentDirectory.drive == result.drive)
                result.components = currentDirectory.components;
        }
    } else if (!rest.empty() && isSeparator(rest[0])) {
        result.drive = currentDirectory.drive;
    } else {
        result.drive = currentDirectory.drive;
        result.components = currentDirectory.components;
    }
    if (rest.find(':') != std::string_view::npos)
        return std::nullopt; // streams and stray drive colons are not paths of this machine

    result.trailingSeparator = !rest.empty() && isSeparator(rest.back());
    // Room for a usual depth at once: existence tests parse a path each.
    result.components.reserve(result.components.size() + 8);
    std::size_t pos = 0;
    while (pos <= rest.size()) {
        std::size_t end = pos;
        while (end < rest.size() && !isSeparator(rest[end]))
            ++end;
        const bool last = end >= rest.size();
        applyComponent(result.components, rest.substr(pos, end - pos), last && keepLastAsWritten);
        pos = end + 1;
    }
    return result;
}

bool isInvalidFileName(std::string_view name) {
    if (name.empty())
        return true;
    for (unsigned char c : name) {
        if (c < 0x20)
            return true;
        switch (c) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '/':
        case '\\':
        case '|':
        case '?':
        case '*':
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace lx::platform
