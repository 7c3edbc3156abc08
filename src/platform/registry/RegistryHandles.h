#pragma once
// What a registry handle holds (internal to the registry's sources).

#include "platform/registry/Registry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace lx::platform {

// One location a handle names. `logical` is the path as the caller named it, from the tree's
// root and before view redirection; `key` is where it resolved to.
struct Registry::KeySide {
    std::shared_ptr<RegKey> key; // null: absent on this side of a merged classes key
    views::Path logical;
    bool stable = true; // deeper paths may be walked from `key`
    bool view32 = false;
};

struct ViewChild {
    std::string name;
    std::shared_ptr<RegKey> key; // the sub-key itself (a link is not followed)
};

struct Registry::SharedViewList {
    std::uint64_t generation = 0;
    bool view32 = false;
    int sideCount = 1;
    KeySide sides[2];
    std::shared_ptr<const std::vector<ViewChild>> list;
};

struct Registry::OpenKey {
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

// ANSI characters a UTF-8 name takes at the "A" calls (one per code point).
DWORD ansiLength(std::string_view utf8);

} // namespace lx::platform
