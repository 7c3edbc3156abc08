#include "backup/RegTextFormat.h"

namespace lx::backup {

void AppendEscaped(std::string& out, std::string_view text) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"' && text[i] != '\\')
            continue;
        out.append(text, plain, i - plain);
        out += '\\';
        plain = i;
    }
    out.append(text, plain, std::string_view::npos);
}

void AppendHexList(std::string& out, std::size_t lineSoFar, std::string_view typeWord,
                   std::string_view bytes, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    out.append(typeWord);
    out += ':';
    std::size_t line = lineSoFar + typeWord.size() + 1;
    out.reserve(out.size() + bytes.size() * 3 + bytes.size() / 8 + 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 0xF];
        if (i + 1 == bytes.size())
            break;
        out += ',';
        line += 3;
        if (line > kHexLineLimit) {
            out.append("\\\r\n  ");
            line = 2;
        }
    }
    out.append("\r\n");
}

} // namespace lx::backup
