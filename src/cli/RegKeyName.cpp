#include "cli/RegKeyName.h"

#include "Common/RootKeys.h"

namespace lx::cli {

std::optional<KeyName> parseKeyName(std::string_view text) {
    size_t slash = text.find('\\');
    std::string_view head = text.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : text.substr(slash + 1);
    const HKEY root = common::RootKeyFromName(head, common::RootMatch::AnyCaseOrShort);
    if (!root)
        return std::nullopt;
    while (!rest.empty() && rest.back() == '\\')
        rest.remove_suffix(1);
    // reg.exe refuses doubled separators and a path that starts with one.
    if (!rest.empty() && (rest.front() == '\\' || rest.find("\\\\") != std::string_view::npos))
        return std::nullopt;
    return KeyName{root, common::RootKeyName(root), std::string(rest)};
}

} // namespace lx::cli
