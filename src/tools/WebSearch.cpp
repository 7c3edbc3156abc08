/*
 * Builds web search addresses from a text and a menu tag, and opens them with ShellExecuteA. The
 * text is percent-encoded first, and the menu picks one of two tag tables. An unknown tag or an
 * empty text yields an empty address, which OpenWebSearch reports as nothing opened.
 */
#include "tools/WebSearch.h"

#include "platform/win32/SystemApi.h"

#include <cstdint>

namespace lx::tools {

std::string EncodeQueryText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            // Every other byte, including those above 0x7F, becomes "%" and two upper-case hex
            // digits, so "a&b c" encodes to "a%26b+c".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string WebSearchAddress(WebMenu menu, int tag, std::string_view text) {
    if (text.empty())
        return {};
    const std::string q = EncodeQueryText(text);
    if (menu == WebMenu::SearchEngines) {
        switch (tag) {
        case 1:
            return "https://search.aol.com/aolcom/"
                   "search?invocationType=topsearchbox.webhome&query=" +
                   q;
        case 2:
            return "https://www.google.com/search?hl=en&q=" + q;
        case 3:
            return "https://www.bing.com/results.aspx?q=" + q;
        case 4:
            return "https://search.yahoo.com/search?p=" + q;
        default:
            return {};
        }
    }
    // Any menu other than SearchEngines is read as the download portals.
    switch (tag) {
    case 1:
        return "https://download.cnet.com/3120-20-0.html?qt=" + q + "&tg=dl-20";
    case 2:
        return "https://download.cnet.com/3120-20-0.html?qt=" + q +
               "&tg=dl-20&sourceid=mozilla-search";
    default:
        return {};
    }
}

bool OpenWebSearch(WebMenu menu, int tag, std::string_view text) {
    const std::string address = WebSearchAddress(menu, tag, text);
    if (address.empty())
        return false;
    const HINSTANCE rc =
        ShellExecuteA(nullptr, "Open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute returns a value greater than 32 on success, so anything at or below 32 counts
    // as failure.
    return reinterpret_cast<std::intptr_t>(rc) > 32;
}

} // namespace lx::tools
