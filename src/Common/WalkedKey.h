#pragma once
// The key a walk has open while it hands that key's values (or the key itself) to a scanner:
// reading one of its values, or of a key below it, then needs no second open of the same path
// from its root. Per thread, since every scanner walks on its own thread.

#include "platform/win32/WinTypes.h"

#include <string>
#include <string_view>

namespace lx::common {

struct WalkedKey {
    HKEY root = nullptr;
    const std::string* key = nullptr; // path below `root`
    bool wow64 = false;
    HKEY handle = nullptr; // opened with full access in that view

    // The open handle when it is the one `root\key` opens to in that view, else null.
    static HKEY find(HKEY root, const std::string& key, bool wow64) {
        const WalkedKey& w = current();
        return w.handle && w.root == root && w.wow64 == wow64 && *w.key == key ? w.handle : nullptr;
    }
    // The open handle when `root\key` is the walked key or lies below it in that view, with
    // `rest` the path from the walked key (empty for the walked key itself); else null.
    static HKEY findAt(HKEY root, std::string_view key, bool wow64, std::string_view& rest) {
        const WalkedKey& w = current();
        if (!w.handle || w.root != root || w.wow64 != wow64)
            return nullptr;
        const std::string& at = *w.key;
        if (key == at) {
            rest = {};
            return w.handle;
        }
        if (at.empty() || key.size() <= at.size() + 1 || key[at.size()] != '\\' ||
            key.substr(0, at.size()) != at)
            return nullptr;
        rest = key.substr(at.size() + 1);
        return w.handle;
    }
    static WalkedKey& current() {
        thread_local WalkedKey walked;
        return walked;
    }
};

// Publishes a walked key for its scope, restoring the one before (walks nest).
class WalkedKeyScope {
public:
    WalkedKeyScope(HKEY root, const std::string& key, bool wow64, HKEY handle)
        : saved_(WalkedKey::current()) {
        WalkedKey::current() = WalkedKey{root, &key, wow64, handle};
    }
    ~WalkedKeyScope() { WalkedKey::current() = saved_; }
    WalkedKeyScope(const WalkedKeyScope&) = delete;
    WalkedKeyScope& operator=(const WalkedKeyScope&) = delete;

private:
    WalkedKey saved_;
};

} // namespace lx::common
