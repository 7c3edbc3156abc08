#include "Common/SharedText.h"

#include "platform/text/Encoding.h"

#include <algorithm>
#include <charconv>

namespace lx::common {

std::string ExtractField(std::string_view text, int index, std::string_view delimiter) {
    if (index < 0 || text.empty() || delimiter.empty())
        return {};
    std::size_t start = 0;
    for (int k = 0; k < index; ++k) {
        const auto pos = text.find(delimiter, start);
        if (pos == std::string_view::npos)
            return {};
        start = pos + delimiter.size();
        if (start >= text.size())
            return {};
    }
    const std::string_view rest = text.substr(start);
    if (rest.size() >= delimiter.size() &&
        text::equalsNoCase(rest.substr(0, delimiter.size()), delimiter))
        return {};
    // The search starts at the field's second character: its first is never the delimiter.
    const auto end = rest.find(delimiter, 1);
    return std::string(rest.substr(0, end));
}

bool ListContains(const std::vector<std::string>& list, std::string_view text) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string& item) { return text::equalsNoCase(item, text); });
}

std::int64_t DigitsValue(std::string_view text) {
    std::string kept;
    for (char c : text)
        if (c == '-' || (c >= '0' && c <= '9'))
            kept.push_back(c);
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(kept.data(), kept.data() + kept.size(), value);
    if (ec != std::errc() || end != kept.data() + kept.size())
        return 0;
    return value;
}

std::string GroupThousands(std::string_view digits) {
    std::string out(digits);
    if (out.size() <= 3)
        return out;
    const std::ptrdiff_t first = out.front() == '-' ? 1 : 0;
    for (auto pos = static_cast<std::ptrdiff_t>(out.size()) - 3; pos > first; pos -= 3)
        out.insert(static_cast<std::size_t>(pos), 1, ',');
    return out;
}

std::string RemoveChar(std::string_view text, char c) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text)
        if (ch != c)
            out.push_back(ch);
    return out;
}

std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

} // namespace lx::common
