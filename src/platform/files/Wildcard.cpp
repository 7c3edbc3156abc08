#include "platform/files/Wildcard.h"

#include "platform/text/Encoding.h"

#include <vector>

namespace lx::platform {

namespace {

// The DOS matching symbols the pattern is translated to (as Windows' own search does).
constexpr char kDosStar = '<'; // '*' before a '.': up to the name's last dot
constexpr char kDosQm = '>';   // '?': one character, or none at a dot or the end
constexpr char kDosDot = '"';  // '.' before a wildcard or at the end: a dot or the end

class Matcher {
public:
    Matcher(std::string_view program, std::string_view name)
        : p_(program), n_(name), lastDot_(name.rfind('.')),
          memo_((program.size() + 1) * (name.size() + 1), kUnknown) {}

    bool run() { return match(0, 0); }

private:
    static constexpr char kUnknown = 2;

    bool match(std::size_t pi, std::size_t ni) {
        char& m = memo_[pi * (n_.size() + 1) + ni];
        if (m == kUnknown)
            m = compute(pi, ni) ? 1 : 0;
        return m == 1;
    }

    bool compute(std::size_t pi, std::size_t ni) {
        if (pi == p_.size())
            return ni == n_.size();
        const char c = p_[pi];
        switch (c) {
        case '*':
            for (std::size_t j = ni; j <= n_.size(); ++j)
                if (match(pi + 1, j))
                    return true;
            return false;
        case kDosStar: {
            const std::size_t limit =
                (lastDot_ != std::string_view::npos && ni <= lastDot_) ? lastDot_ : n_.size();
            for (std::size_t j = ni; j <= limit; ++j)
                if (match(pi + 1, j))
                    return true;
            return false;
        }
        case '?':
            return ni < n_.size() && match(pi + 1, ni + 1);
        case kDosQm:
            if (ni == n_.size() || n_[ni] == '.')
                return match(pi + 1, ni);
            return match(pi + 1, ni + 1);
        case kDosDot:
            if (ni == n_.size())
                return match(pi + 1, ni);
            return n_[ni] == '.' && match(pi + 1, ni + 1);
        default:
            return ni < n_.size() && text::asciiUpper(n_[ni]) == text::asciiUpper(c) &&
                   match(pi + 1, ni + 1);
        }
    }

    std::string_view p_;
    std::string_view n_;
    std::size_t lastDot_;
    std::vector<char> memo_;
};

} // namespace

Wildcard::Wildcard(std::string_view pattern) {
    wild_ = pattern.find_first_of("*?") != std::string_view::npos;
    if (pattern == "*.*") {
        program_.assign(1, '*');
        return;
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (c == '?')
            program_ += kDosQm;
        else if (c == '.' && (next == '?' || next == '*' || next == '\0'))
            program_ += kDosDot;
        else if (c == '*' && next == '.')
            program_ += kDosStar;
        else
            program_ += c;
    }
}

bool Wildcard::matches(std::string_view name) const {
    if (program_ == "*")
        return true;
    if (!wild_ && program_.find(kDosDot) == std::string::npos)
        return text::equalsNoCase(program_, name);
    return Matcher(program_, name).run();
}

} // namespace lx::platform
