#pragma once
// What a registry handle holds (internal to the registry's sources).

#include "platform/registry/Registry.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lx::platform {

// The predefined root handles: HKEY_CLASSES_ROOT and the numbers up to 0xFF after it.
inline bool isPredefined(HKEY key) {
    const auto first = reinterpret_cast<std::uintptr_t>(HKEY_CLASSES_ROOT);
    const auto v = reinterpret_cast<std::uintptr_t>(key);
    return v >= first && v <= first + 0xFF;
}

// A predefined root's place after HKEY_CLASSES_ROOT: 0 for it, 5 for HKEY_CURRENT_CONFIG.
inline std::size_t predefinedIndex(HKEY key) {
    return reinterpret_cast<std::uintptr_t>(key) -
           reinterpret_cast<std::uintptr_t>(HKEY_CLASSES_ROOT);
}

// One location a handle names. `logical` is the path as the caller named it, from the tree's
// root and before view redirection, its components joined with backslashes (key names hold
// none); `key` is where it resolved to.
struct Registry::KeySide {
    std::shared_ptr<RegKey> key; // null: absent on this side of a merged classes key
    std::string logical;
    bool stable = true; // deeper paths may be walked from `key`
    bool view32 = false;
    // With `key` null: the registry's write count when the path was found missing. While
    // nothing is written, every path below a stable missing one is missing too.
    std::uint64_t missingAt = UINT64_MAX;
    // `logical` names a Classes key and `key` sits at its place in the view, reached without a
    // link: its sub-keys then resolve from `key` (the five redirected ones aside).
    bool classesAtKey = false;
};

struct ViewChild {
    std::string_view name;       // the spelling shown: a key's own name
    std::shared_ptr<RegKey> key; // the sub-key itself (a link is not followed)
    // The key whose name `name` is, when not `key` itself (a view shows the spelling of the
    // first place the name was found).
    std::shared_ptr<RegKey> named;
};

struct Registry::SharedViewList {
    std::uint64_t generation = 0;
    bool view32 = false;
    int sideCount = 1;
    KeySide sides[2];
    std::shared_ptr<const std::vector<ViewChild>> list;
};

struct Registry::OpenKey {
    // Every member has its initialiser: made for each open, the object is not cleared first.
    OpenKey() {}

    KeySide sides[2]; // merged: [0] the user's classes key, [1] the machine's
    bool merged = false;
    REGSAM access = 0;
    bool view32 = false;
    bool protectedRoot = false; // a predefined root or a mount key: never deleted
    // Sub-keys as the handle sees them, for merged keys and 32-bit views that differ from the
    // key's own list; rebuilt when the tree's shape changed.
    bool viewChildren = false;
    std::mutex cacheMutex;
    std::uint64_t cacheGeneration = UINT64_MAX;
    std::shared_ptr<const std::vector<ViewChild>> children;
    // Set when the handle is closed: a thread's cached look-up of it then fails.
    std::atomic<bool> closed{false};
    // Where the next sub-key opened by name is likely to sit in each side's list: walks open
    // the sub-keys in their enumeration order. Only a hint, checked against the name.
    mutable std::atomic<std::uint32_t> childHint[2]{};

    // The key reads go to: the user's when present, else the machine's. Null when none lives.
    RegKey* primary() const {
        for (int i = 0; i < (merged ? 2 : 1); ++i)
            if (sides[i].key && !sides[i].key->deleted())
                return sides[i].key.get();
        return nullptr;
    }
    bool deleted() const {
        bool any = false;
        for (int i = 0; i < (merged ? 2 : 1); ++i) {
            if (sides[i].key) {
                any = true;
                if (!sides[i].key->deleted())
                    return false;
            }
        }
        return any;
    }
};

// Sub-key path parsing as Windows does it: components split at backslashes; a leading
// backslash or an empty component is a bad path; one trailing backslash is allowed.
LONG splitSubKey(std::string_view subKey, std::vector<std::string_view>& parts);
LONG splitSubKey(std::string_view subKey, views::PartList& parts);

// Characters of a UTF-8 name (one per code point), for the limits on name lengths.
DWORD ansiLength(std::string_view utf8);
// Bytes a UTF-8 name takes at the "A" calls in the ANSI code page.
DWORD ansiSize(std::string_view utf8);

} // namespace lx::platform
