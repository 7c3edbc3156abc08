#pragma once
// The text of a Windows-style initialisation file: "[section]" lines and "key=value" lines.
// Section and key names compare without regard to ASCII case. Lines that are neither (comments,
// garbage) are kept as they are when the text is written back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::common {

class StatIniText {
public:
    // Any bytes are accepted; nothing is rejected.
    static StatIniText Parse(std::string_view bytes);

    // The text right of "=" of the first such key in a section of that name, untouched.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;

    // Replaces the key's line, or adds it to the section, or adds the section at the end.
    // Line breaks inside the value become blanks so that a value can never add lines.
    void Set(std::string_view section, std::string_view key, std::string_view value);

    // Lines joined with CR LF, each line ended.
    std::string Serialize() const;

private:
    std::vector<std::string> lines_;
};

// What a reader of the file gets for a stored value: blanks trimmed at both ends, then one pair of
// enclosing single or double quotes removed.
std::string StatTrimValue(std::string_view raw);

} // namespace lx::common
