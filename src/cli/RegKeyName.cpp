#include "cli/RegKeyName.h"

#include "platform/text/Encoding.h"

#include <array>

namespace lx::cli {

namespace {
struct Root {
    const char* shortName;
    const char* fullName;
    HKEY key;
};
} // namespace

std::optional<KeyName> parseKeyName(std::string_view text) {
    const std::array<Root, 5> roots = {{
        {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKU", "HKEY_USERS", HKEY_USERS},
        {"HKCC", "HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    }};
    size_t slash = text.find('\\');
    std::string_view head = text.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : text.substr(slash + 1);
    for (const Root& r : roots) {
        if (!text::equalsNoCase(head, r.shortName) && !text::equalsNoCase(head, r.fullName))
            continue;
        while (!rest.empty() && rest.back() == '\\')
            rest.remove_suffix(1);
        // reg.exe refuses doubled separators and a path that starts with one.
        if (!rest.empty() && (rest.front() == '\\' || rest.find("\\\\") != std::string_view::npos))
            return std::nullopt;
        return KeyName{r.key, r.fullName, std::string(rest)};
    }
    return std::nullopt;
}

} // namespace lx::cli
