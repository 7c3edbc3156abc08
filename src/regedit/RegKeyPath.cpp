/*
 * Turns registry paths between text and RegKeyPath: splitting on backslashes with empty parts
 * dropped, naming roots by their full names, and reading roots typed in any case or short form.
 * The Computer node is a path with no root; child and parent step into and out of it.
 */
#include "regedit/RegKeyPath.h"

#include "Common/RootKeys.h"
#include "platform/text/Encoding.h"

namespace lx::regedit {
namespace {

// A path typed into the address bar or kept in "LastKey": any case, short forms too.
constexpr auto kUserForms = common::RootMatch::AnyCaseOrShort;

std::vector<std::string_view> splitPath(std::string_view text) {
    std::vector<std::string_view> parts;
    while (!text.empty()) {
        const auto slash = text.find('\\');
        const auto part = text.substr(0, slash);
        if (!part.empty())
            parts.push_back(part);
        if (slash == std::string_view::npos)
            break;
        text.remove_prefix(slash + 1);
    }
    return parts;
}

} // namespace

const std::vector<HKEY>& editorRoots() {
    // Built once on first call; every caller gets a reference to the same vector.
    static const std::vector<HKEY> roots = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,
                                            HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG};
    return roots;
}

std::string RegKeyPath::fullPath() const {
    if (isComputer())
        return {};
    return subKey.empty() ? common::RootKeyName(root) : common::RootKeyName(root) + "\\" + subKey;
}

std::string RegKeyPath::displayPath() const {
    return isComputer() ? std::string(kComputerNode)
                        : std::string(kComputerNode) + "\\" + fullPath();
}

std::vector<std::string> RegKeyPath::components() const {
    std::vector<std::string> out;
    for (auto part : splitPath(subKey))
        out.emplace_back(part);
    return out;
}

std::string RegKeyPath::leafName() const {
    if (isComputer())
        return kComputerNode;
    if (subKey.empty())
        return common::RootKeyName(root);
    const auto slash = subKey.rfind('\\');
    return slash == std::string::npos ? subKey : subKey.substr(slash + 1);
}

RegKeyPath RegKeyPath::child(std::string_view name) const {
    if (isComputer())
        return RegKeyPath{common::RootKeyFromName(name, kUserForms), {}};
    RegKeyPath c = *this;
    if (!c.subKey.empty())
        c.subKey += '\\';
    c.subKey += name;
    return c;
}

RegKeyPath RegKeyPath::parent() const {
    if (isComputer() || subKey.empty())
        return RegKeyPath{};
    const auto slash = subKey.rfind('\\');
    // A key directly below a root goes back to the bare root: HKLM\A gives HKLM, while a root
    // itself goes up to Computer.
    return RegKeyPath{root, slash == std::string::npos ? std::string{} : subKey.substr(0, slash)};
}

bool RegKeyPath::operator==(const RegKeyPath& other) const {
    // Roots compare by handle, sub-keys without regard to case.
    return root == other.root && text::equalsNoCase(subKey, other.subKey);
}

std::optional<RegKeyPath> parseKeyPath(std::string_view text) {
    auto parts = splitPath(text);
    if (parts.empty())
        return std::nullopt;
    size_t first = 0;
    // A first component that is no root is taken as the Computer node. Example:
    // "Computer\HKLM\Software" sets first to 1 and gives root HKLM with subKey "Software";
    // "Computer\Foo" gives nothing because Foo is no root.
    if (!common::RootKeyFromName(parts[0], kUserForms)) {
        // The computer node under whatever name the editor gave it.
        if (parts.size() == 1)
            return RegKeyPath{};
        first = 1;
    }
    const HKEY root = common::RootKeyFromName(parts[first], kUserForms);
    if (!root)
        return std::nullopt;
    RegKeyPath path{root, {}};
    for (size_t i = first + 1; i < parts.size(); ++i) {
        if (!path.subKey.empty())
            path.subKey += '\\';
        path.subKey += parts[i];
    }
    return path;
}

} // namespace lx::regedit
