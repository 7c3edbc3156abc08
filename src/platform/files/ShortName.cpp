#include "platform/files/ShortName.h"

#include "platform/text/Encoding.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace lx::platform {

namespace {

// Characters a FAT short name may hold besides letters and digits.
bool isShortNameSymbol(unsigned char c) {
    return std::string_view("!#$%&'()-@^_`{}~").find(static_cast<char>(c)) !=
           std::string_view::npos;
}

bool isShortNameChar(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           isShortNameSymbol(c);
}

// The valid characters of `part` for a generated name: spaces and dots dropped, characters a
// short name cannot hold become '_' (one per UTF-8 character), letters upper-cased.
std::string shortNameChars(std::string_view part, std::size_t limit) {
    std::string out;
    for (std::size_t i = 0; i < part.size() && out.size() < limit; ++i) {
        const auto c = static_cast<unsigned char>(part[i]);
        if (c == ' ' || c == '.' || (c & 0xC0) == 0x80)
            continue;
        out += isShortNameChar(c) ? text::asciiUpper(static_cast<char>(c)) : '_';
    }
    return out;
}

} // namespace

bool isShortNameValid(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return !name.empty();
    const auto dot = name.find('.');
    const auto base = name.substr(0, dot);
    const auto ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3)
        return false;
    if (dot != std::string_view::npos && ext.empty())
        return false;
    auto valid = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(),
                           [](char c) { return isShortNameChar(static_cast<unsigned char>(c)); });
    };
    return valid(base) && valid(ext);
}

std::vector<std::string> makeShortNames(const std::vector<std::string>& names) {
    std::vector<std::string> result(names.size());
    std::unordered_set<std::string> used;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (isShortNameValid(names[i])) {
            result[i] = text::asciiUpper(names[i]);
            used.insert(result[i]);
        }
    }

    std::vector<std::size_t> order(names.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const int c = text::compareNoCase(names[a], names[b]);
        return c != 0 ? c < 0 : names[a] < names[b];
    });

    std::unordered_map<std::string, int> nextNumber;
    for (std::size_t i : order) {
        if (!result[i].empty())
            continue;
        std::string_view name = names[i];
        while (!name.empty() && name.front() == '.')
            name.remove_prefix(1);
        const auto dot = name.rfind('.');
        const auto base = shortNameChars(name.substr(0, dot), 6);
        const auto ext =
            dot == std::string_view::npos ? std::string{} : shortNameChars(name.substr(dot + 1), 3);
        const std::string stem = base + '.' + ext;
        int& n = nextNumber[stem];
        for (;;) {
            ++n;
            const std::string number = "~" + std::to_string(n);
            const std::size_t keep =
                std::min(base.size(), 8 - std::min<std::size_t>(8, number.size()));
            std::string candidate = base.substr(0, keep) + number;
            if (!ext.empty())
                candidate += "." + ext;
            if (used.insert(candidate).second) {
                result[i] = std::move(candidate);
                break;
            }
        }
    }
    return result;
}

} // namespace lx::platform
