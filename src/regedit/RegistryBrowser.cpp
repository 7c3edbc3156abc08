/*
 * Lists keys and values of one registry view for the editor. Each query opens its key through
 * openKey, which adds the view flag and turns UTF-8 paths into ANSI, and each returned name is
 * turned back into UTF-8. The Computer node is handled before any registry call: it lists the
 * editor roots, has no values and always exists. deepestExisting builds on subKeys to match paths
 * without regard to case.
 */
#include "regedit/RegistryBrowser.h"

#include "Common/RootKeys.h"
#include "platform/text/Encoding.h"

#include <algorithm>

namespace lx::regedit {

// Any view other than Bits64 maps to the 32-bit flag.
REGSAM viewFlag(RegistryView view) {
    return view == RegistryView::Bits64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
}

LONG openKey(const RegKeyPath& path, RegistryView view, REGSAM access, common::RegKeyHandle& out) {
    // Cleared first, so a failed open leaves the caller with no handle from an earlier call.
    out.reset();
    if (path.isComputer())
        return ERROR_INVALID_HANDLE;
    const std::string subKey = text::utf8ToAnsi(path.subKey);
    return RegOpenKeyExA(path.root, subKey.c_str(), 0, access | viewFlag(view), out.out());
}

LONG RegistryBrowser::subKeys(const RegKeyPath& path, std::vector<std::string>& names) const {
    names.clear();
    if (path.isComputer()) {
        for (HKEY root : editorRoots())
            names.push_back(common::RootKeyName(root));
        return ERROR_SUCCESS;
    }
    common::RegKeyHandle key;
    if (LONG rc = openKey(path, view_, KEY_ENUMERATE_SUB_KEYS, key); rc != ERROR_SUCCESS)
        return rc;
    // Starts at 256 bytes and grows fourfold on ERROR_MORE_DATA, so a long name costs one extra
    // call per step, not a failure.
    std::string buffer(256, '\0');
    for (DWORD index = 0;; ++index) {
        DWORD size = static_cast<DWORD>(buffer.size());
        LONG rc = RegEnumKeyExA(key.get(), index, buffer.data(), &size, nullptr, nullptr, nullptr,
                                nullptr);
        if (rc == ERROR_MORE_DATA) {
            buffer.resize(buffer.size() * 4);
            // Retries the same index. At index 0 the unsigned decrement wraps, and the loop's
            // increment brings it back to 0.
            --index;
            continue;
        }
        if (rc == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        if (rc != ERROR_SUCCESS)
            return rc;
        names.push_back(text::ansiToUtf8(std::string_view(buffer.data(), size)));
    }
}

bool RegistryBrowser::hasSubKeys(const RegKeyPath& path) const {
    if (path.isComputer())
        return true;
    common::RegKeyHandle key;
    // Either access right is enough to get a handle, so a key that refuses one of them is still
    // examined before the answer falls back to false.
    if (openKey(path, view_, KEY_QUERY_VALUE, key) != ERROR_SUCCESS &&
        openKey(path, view_, KEY_ENUMERATE_SUB_KEYS, key) != ERROR_SUCCESS)
        return false;
    // RegQueryInfoKeyA's fifth argument receives the sub-key count; nothing else is asked for.
    DWORD count = 0;
    if (RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    return count > 0;
}

LONG RegistryBrowser::values(const RegKeyPath& path, std::vector<ValueEntry>& out) const {
    out.clear();
    if (path.isComputer())
        return ERROR_SUCCESS;
    common::RegKeyHandle key;
    if (LONG rc = openKey(path, view_, KEY_QUERY_VALUE, key); rc != ERROR_SUCCESS)
        return rc;
    std::string name(256, '\0');
    std::string data(1024, '\0');
    for (DWORD index = 0;; ++index) {
        DWORD nameSize = static_cast<DWORD>(name.size());
        DWORD dataSize = static_cast<DWORD>(data.size());
        DWORD type = REG_NONE;
        LONG rc = RegEnumValueA(key.get(), index, name.data(), &nameSize, nullptr, &type,
                                reinterpret_cast<LPBYTE>(data.data()), &dataSize);
        if (rc == ERROR_MORE_DATA) {
            // Either buffer may be the short one: grow both and ask again.
            if (nameSize + 1 >= name.size())
                name.resize(std::max<size_t>(name.size() * 4, nameSize + 2));
            data.resize(std::max<size_t>(data.size() * 2, dataSize));
            // Growth stops at 1 MiB of name buffer; past that the ERROR_MORE_DATA code is
            // returned, and the entries gathered so far stay in out.
            if (name.size() > (1u << 20))
                return rc;
            --index;
            continue;
        }
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        if (rc != ERROR_SUCCESS)
            return rc;
        // The data keeps the exact byte count the call reported, so string data keeps its trailing
        // NULs.
        out.push_back(ValueEntry{text::ansiToUtf8(std::string_view(name.data(), nameSize)), type,
                                 data.substr(0, dataSize), true});
    }
    // The default value sorts first, the rest by name without case. Stable, so names equal without
    // case keep registry order. Example: "b", "", "A" become "", "A", "b".
    std::stable_sort(out.begin(), out.end(), [](const ValueEntry& a, const ValueEntry& b) {
        if (a.name.empty() != b.name.empty())
            return a.name.empty();
        return text::compareNoCase(a.name, b.name) < 0;
    });
    // When the key has no default value, a placeholder with present false is put in front, so the
    // list always starts with the default entry.
    if (out.empty() || !out.front().name.empty())
        out.insert(out.begin(), ValueEntry{{}, REG_SZ, {}, false});
    return ERROR_SUCCESS;
}

bool RegistryBrowser::exists(const RegKeyPath& path) const {
    if (path.isComputer())
        return true;
    common::RegKeyHandle key;
    return openKey(path, view_, KEY_QUERY_VALUE, key) == ERROR_SUCCESS ||
           openKey(path, view_, KEY_ENUMERATE_SUB_KEYS, key) == ERROR_SUCCESS;
}

RegKeyPath RegistryBrowser::deepestExisting(const RegKeyPath& path) const {
    if (path.isComputer())
        return path;
    // The walk starts at the bare root, which is not checked itself, and adds one component at a
    // time while the parent's sub-key list holds a match.
    RegKeyPath found{path.root, {}};
    std::vector<std::string> names;
    for (const std::string& part : path.components()) {
        if (subKeys(found, names) != ERROR_SUCCESS)
            break;
        auto it = std::find_if(names.begin(), names.end(),
                               [&](const std::string& n) { return text::equalsNoCase(n, part); });
        if (it == names.end())
            break;
        // Takes the spelling from the registry: for "software\run" under a root with "Software"
        // but no "run", the result is the root plus "Software".
        found = found.child(*it);
    }
    return found;
}

} // namespace lx::regedit
