#include "Common/SharedKeyTree.h"

#include "Common/RegistryCommon.h"
#include "Common/RootKeys.h"
#include "platform/registry/TRegistry.h"
#include "platform/win32/RegistryApi.h"

#include <algorithm>
#include <string>
#include <vector>

namespace lx::common {

namespace {

bool KeyGone(HKEY root, const std::string& key, bool use64BitView) {
    HKEY handle = nullptr;
    const LONG rc = RegOpenKeyExA(root, key.c_str(), 0,
                                  KEY_QUERY_VALUE | (use64BitView ? KEY_WOW64_64KEY : 0), &handle);
    if (rc == ERROR_SUCCESS)
        RegCloseKey(handle);
    return rc == ERROR_FILE_NOT_FOUND;
}

} // namespace

bool DeleteKeyTree(std::string_view fullKeyPath, bool use64BitView) {
    const auto slash = fullKeyPath.find('\\');
    if (slash == std::string_view::npos)
        return false;
    const HKEY root = RootKeyFromName(fullKeyPath.substr(0, slash));
    std::string key(fullKeyPath.substr(slash + 1));
    while (!key.empty() && key.back() == '\\')
        key.pop_back();
    if (!root || key.empty())
        return false;
    if (KeyGone(root, key, use64BitView))
        return true;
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
    return KeyGone(root, key, use64BitView);
}

} // namespace lx::common
