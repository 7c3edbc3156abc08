#include "Common/StatIniText.h"

#include "platform/text/Encoding.h"

namespace lx::common {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// The section name of a header line, or nothing when the line is not one.
std::optional<std::string_view> SectionOf(std::string_view line) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[')
        return std::nullopt;
    const auto close = t.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return Trim(t.substr(1, close - 1));
}

struct KeyLine {
    std::string_view Key;
    std::string_view Value;
};

std::optional<KeyLine> KeyOf(std::string_view line) {
    const std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[')
        return std::nullopt;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return KeyLine{Trim(line.substr(0, eq)), line.substr(eq + 1)};
}

} // namespace

StatIniText StatIniText::Parse(std::string_view bytes) {
    StatIniText ini;
    while (!bytes.empty()) {
        const auto nl = bytes.find('\n');
        std::string_view line = bytes.substr(0, nl);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ini.lines_.emplace_back(line);
        if (nl == std::string_view::npos)
            break;
        bytes.remove_prefix(nl + 1);
    }
    return ini;
}

std::optional<std::string> StatIniText::Find(std::string_view section, std::string_view key) const {
    bool inSection = false;
    for (const std::string& line : lines_) {
        if (const auto name = SectionOf(line)) {
            inSection = text::equalsNoCase(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto kv = KeyOf(line); kv && text::equalsNoCase(kv->Key, key))
            return std::string(kv->Value);
    }
    return std::nullopt;
}

void StatIniText::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string line;
    line.reserve(key.size() + 1 + value.size());
    line.append(key).push_back('=');
    for (char c : value)
        line.push_back(c == '\r' || c == '\n' ? ' ' : c);

    bool inSection = false;
    std::optional<std::size_t> insertAt; // after the first such section's last non-blank line
    bool inFirstSection = false;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        if (const auto name = SectionOf(lines_[i])) {
            inSection = text::equalsNoCase(*name, section);
            inFirstSection = inSection && !insertAt;
            if (inFirstSection)
                insertAt = i + 1;
            continue;
        }
        if (!inSection)
            continue;
        if (const auto kv = KeyOf(lines_[i]); kv && text::equalsNoCase(kv->Key, key)) {
            lines_[i] = std::move(line);
            return;
        }
        if (inFirstSection && !Trim(lines_[i]).empty())
            insertAt = i + 1;
    }
    if (insertAt) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*insertAt), std::move(line));
        return;
    }
    if (!lines_.empty() && !Trim(lines_.back()).empty())
        lines_.emplace_back();
    lines_.push_back("[" + std::string(section) + "]");
    lines_.push_back(std::move(line));
}

std::string StatIniText::Serialize() const {
    std::string out;
    for (const std::string& line : lines_)
        out.append(line).append("\r\n");
    return out;
}

std::string StatTrimValue(std::string_view raw) {
    std::string_view v = Trim(raw);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

} // namespace lx::common
