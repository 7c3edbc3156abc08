#include "platform/text/LineField.h"

namespace lx::text {

std::string escapeLineField(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        if (c == '%')
            out += "%25";
        else if (c == '\n')
            out += "%0A";
        else if (c == '\r')
            out += "%0D";
        else
            out += c;
    }
    return out;
}

std::string unescapeLineField(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            const std::string_view hex = s.substr(i + 1, 2);
            if (hex == "25" || hex == "0A" || hex == "0D") {
                out += hex == "25" ? '%' : hex == "0A" ? '\n' : '\r';
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

} // namespace lx::text
