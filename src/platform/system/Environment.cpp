#include "platform/system/Environment.h"

#include "platform/text/Encoding.h"

namespace lx::platform {

bool Environment::Less::operator()(std::string_view a, std::string_view b) const {
    return text::compareNoCase(a, b) < 0;
}

std::optional<std::string> Environment::get(std::string_view name) const {
    auto it = vars_.find(name);
    if (it == vars_.end())
        return std::nullopt;
    return it->second;
}

void Environment::set(std::string_view name, std::string value) {
    if (name.empty())
        return;
    if (value.empty()) {
        unset(name);
        return;
    }
    auto it = vars_.find(name);
    if (it != vars_.end())
        it->second = std::move(value);
    else
        vars_.emplace(std::string(name), std::move(value));
}

void Environment::unset(std::string_view name) {
    auto it = vars_.find(name);
    if (it != vars_.end())
        vars_.erase(it);
}

std::string Environment::expand(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '%') {
            out += text[i++];
            continue;
        }
        const auto close = text.find('%', i + 1);
        if (close == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        const auto name = text.substr(i + 1, close - i - 1);
        auto it = name.empty() ? vars_.end() : vars_.find(name);
        if (it != vars_.end()) {
            out += it->second;
            i = close + 1;
        } else {
            out.append(text.substr(i, close - i)); // "%NAME"; the closing '%' is read again
            i = close;
        }
    }
    return out;
}

std::vector<std::pair<std::string, std::string>> Environment::all() const {
    return {vars_.begin(), vars_.end()};
}

} // namespace lx::platform
