#include "platform/system/MachineFacts.h"

#include "platform/text/Encoding.h"

#include <fstream>
#include <sstream>

namespace lx::platform {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

unsigned MachineFacts::ansiCodePage() const {
    const auto v = value("ansiCodePage");
    return v && *v == "1252" ? text::kCodePage1252 : text::kCodePageUtf8;
}

MachineFacts MachineFacts::load(const std::filesystem::path& machineDir) {
    std::ifstream in(machineDir / ".lumivex" / "facts", std::ios::binary);
    if (!in)
        return {};
    std::stringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

MachineFacts MachineFacts::parse(std::string_view text) {
    MachineFacts facts;
    while (!text.empty()) {
        const auto eol = text.find('\n');
        std::string_view line = trim(text.substr(0, eol));
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        const auto key = trim(line.substr(0, eq));
        if (key.empty())
            continue;
        facts.values_[text::asciiLower(key)] = std::string(trim(line.substr(eq + 1)));
    }
    return facts;
}

std::optional<std::string> MachineFacts::value(std::string_view key) const {
    auto it = values_.find(text::asciiLower(key));
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

bool MachineFacts::flag(std::string_view key, bool fallback) const {
    const auto v = value(key);
    if (!v)
        return fallback;
    const std::string lower = text::asciiLower(*v);
    if (lower == "1" || lower == "true" || lower == "yes" || lower == "on")
        return true;
    if (lower == "0" || lower == "false" || lower == "no" || lower == "off")
        return false;
    return fallback;
}

} // namespace lx::platform
