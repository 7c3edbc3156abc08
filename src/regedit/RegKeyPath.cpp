#include "regedit/RegKeyPath.h"

#include "platform/text/Encoding.h"

namespace lx::regedit {
namespace {

struct RootName {
    HKEY root;
    const char* full;
    const char* brief;
};

const RootName* rootNames() {
    static const RootName names[] = {
        {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT", "HKCR"},
        {HKEY_CURRENT_USER, "HKEY_CURRENT_USER", "HKCU"},
        {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE", "HKLM"},
        {HKEY_USERS, "HKEY_USERS", "HKU"},
        {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG", "HKCC"},
        {nullptr, nullptr, nullptr},
    };
    return names;
}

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
    static const std::vector<HKEY> roots = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,
                                            HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG};
    return roots;
}

std::string rootKeyName(HKEY root) {
    for (const RootName* r = rootNames(); r->full; ++r)
        if (r->root == root)
            return r->full;
    return {};
}

HKEY rootKeyFromName(std::string_view name) {
    for (const RootName* r = rootNames(); r->full; ++r)
        if (text::equalsNoCase(name, r->full) || text::equalsNoCase(name, r->brief))
            return r->root;
    return nullptr;
}

std::string RegKeyPath::fullPath() const {
    if (isComputer())
        return {};
    return subKey.empty() ? rootKeyName(root) : rootKeyName(root) + "\\" + subKey;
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
        return rootKeyName(root);
    const auto slash = subKey.rfind('\\');
    return slash == std::string::npos ? subKey : subKey.substr(slash + 1);
}

RegKeyPath RegKeyPath::child(std::string_view name) const {
    if (isComputer())
        return RegKeyPath{rootKeyFromName(name), {}};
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
    return RegKeyPath{root, slash == std::string::npos ? std::string{} : subKey.substr(0, slash)};
}

bool RegKeyPath::operator==(const RegKeyPath& other) const {
    return root == other.root && text::equalsNoCase(subKey, other.subKey);
}

std::optional<RegKeyPath> parseKeyPath(std::string_view text) {
    auto parts = splitPath(text);
    if (parts.empty())
        return std::nullopt;
    size_t first = 0;
    if (!rootKeyFromName(parts[0])) {
        // The computer node under whatever name the editor gave it.
        if (parts.size() == 1)
            return RegKeyPath{};
        first = 1;
    }
    const HKEY root = rootKeyFromName(parts[first]);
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
