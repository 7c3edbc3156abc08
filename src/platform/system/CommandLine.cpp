#include "platform/system/CommandLine.h"

namespace lx::platform {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

void appendArguments(std::string_view s, std::size_t i, std::vector<std::string>& out) {
    const std::size_t n = s.size();
    for (;;) {
        while (i < n && isBlank(s[i]))
            ++i;
        if (i >= n)
            return;
        std::string arg;
        bool quoted = false;
        while (i < n && (quoted || !isBlank(s[i]))) {
            const char c = s[i];
            if (c == '\\') {
                std::size_t k = 0;
                while (i + k < n && s[i + k] == '\\')
                    ++k;
                if (i + k < n && s[i + k] == '"') {
                    arg.append(k / 2, '\\');
                    if (k % 2) {
                        arg += '"';
                        i += k + 1;
                    } else {
                        i += k; // the quote is read next
                    }
                } else {
                    arg.append(k, '\\');
                    i += k;
                }
            } else if (c == '"') {
                if (quoted && i + 1 < n && s[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += c;
                ++i;
            }
        }
        out.push_back(std::move(arg));
    }
}

} // namespace

std::vector<std::string> splitCommandLine(std::string_view s) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    if (i >= s.size())
        return out;
    if (s[i] == '"') {
        const auto close = s.find('"', i + 1);
        out.emplace_back(s.substr(i + 1, close == std::string_view::npos ? std::string_view::npos
                                                                         : close - i - 1));
        i = close == std::string_view::npos ? s.size() : close + 1;
    } else {
        std::size_t end = i;
        while (end < s.size() && !isBlank(s[end]))
            ++end;
        out.emplace_back(s.substr(i, end - i));
        i = end;
    }
    appendArguments(s, i, out);
    return out;
}

std::vector<std::string> splitArguments(std::string_view arguments) {
    std::vector<std::string> out;
    appendArguments(arguments, 0, out);
    return out;
}

} // namespace lx::platform
