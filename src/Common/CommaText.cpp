#include "Common/CommaText.h"

namespace lx::common {

namespace {

bool isBlank(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

} // namespace

std::vector<std::string> SplitCommaText(std::string_view text) {
    // The list is a zero-terminated text: nothing after a zero belongs to it.
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> items;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    while (i < n) {
        std::string item;
        if (text[i] == '"') {
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i<n&& static_cast<unsigned char>(text[i])> 32 && text[i] != ',')
                item += text[i++];
        }
        items.push_back(std::move(item));
        while (i < n && isBlank(text[i]))
            ++i;
        if (i < n && text[i] == ',') {
            // A comma at the very end still stands for one more, empty item.
            if (i + 1 == n)
                items.emplace_back();
            ++i;
            while (i < n && isBlank(text[i]))
                ++i;
        }
    }
    return items;
}

} // namespace lx::common
