#include "Common/SharedKeyTree.h"

#include "Common/RegistryCommon.h"
#include "Common/RootKeys.h"
#include "platform/registry/TRegistry.h"

#include <algorithm>
#include <string>
#include <vector>

namespace lx::common {

void DeleteKeyTree(std::string_view fullKeyPath, bool use64BitView) {
    const auto slash = fullKeyPath.find('\\');
    if (slash == std::string_view::npos)
        return;
    const HKEY root = RootKeyFromName(fullKeyPath.substr(0, slash));
    std::string key(fullKeyPath.substr(slash + 1));
    while (!key.empty() && key.back() == '\\')
        key.pop_back();
    if (!root || key.empty())
        return;
    try {
        std::vector<std::string> subKeys;
        TNVLXRegistryCommon::CollectSubKeys(subKeys, root, key, use64BitView);
        std::sort(subKeys.begin(), subKeys.end());
        platform::TRegistry reg(KEY_ALL_ACCESS | (use64BitView ? KEY_WOW64_64KEY : 0));
        reg.SetRootKey(root);
        for (const auto& sub : subKeys)
            reg.DeleteKey("\\" + sub);
        reg.DeleteKey("\\" + key);
    } catch (...) {
        // Nothing of a failed deletion reaches the caller.
    }
}

} // namespace lx::common
