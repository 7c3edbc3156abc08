#pragma once
// A set of environment variables (names compare ignoring case, as on Windows) and Windows'
// expansion of "%NAME%" references. Values are UTF-8.

#include "platform/files/DirectoryCache.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::platform {

class Environment {
public:
    std::optional<std::string> get(std::string_view name) const;
    // Keeps the case of a name already present; an empty value removes the variable.
    void set(std::string_view name, std::string value);
    void unset(std::string_view name);
    bool contains(std::string_view name) const { return get(name).has_value(); }

    // ExpandEnvironmentStrings' rules: "%NAME%" of a defined name becomes its value; an unknown
    // (or empty) name stays as written and its closing '%' may open the next reference
    // ("%NOPE%PATH%" keeps "%NOPE" and expands "%PATH%"); a '%' without a partner stays.
    std::string expand(std::string_view text) const;

    // Name and value of every variable, in name order (ignoring case).
    std::vector<std::pair<std::string, std::string>> all() const;

private:
    struct Less {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    std::map<std::string, std::string, Less> vars_;
};

} // namespace lx::platform
