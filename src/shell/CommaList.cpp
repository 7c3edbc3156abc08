#include "shell/CommaList.h"

#include "Common/CommaText.h"

namespace lx::shell {

namespace {

bool needsQuotes(std::string_view item) {
    for (const char c : item)
        if (static_cast<unsigned char>(c) <= 32 || c == '"' || c == ',')
            return true;
    return false;
}

std::string quoted(std::string_view item) {
    std::string out = "\"";
    for (const char c : item) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

} // namespace

std::string CommaListText(const std::vector<std::string>& items) {
    if (items.size() == 1 && items.front().empty())
        return "\"\"";
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += ',';
        text += needsQuotes(items[i]) ? quoted(items[i]) : items[i];
    }
    return text;
}

std::vector<std::string> CommaListItems(std::string_view text) {
    return common::SplitCommaText(text.substr(0, text.find('\0')));
}

} // namespace lx::shell
