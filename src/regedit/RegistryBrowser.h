#pragma once
// Reading the registry the way the editor shows it, through the Win32 calls only, in one view
// (KEY_WOW64_64KEY or KEY_WOW64_32KEY), so that redirection and access behave as on Windows.

#include "Common/RegKeyHandle.h"
#include "regedit/RegKeyPath.h"

#include <string>
#include <vector>

namespace lx::regedit {

enum class RegistryView { Bits64, Bits32 };

// The view flag the calls carry.
REGSAM viewFlag(RegistryView view);

struct ValueEntry {
    std::string name; // UTF-8; empty: the default value
    DWORD type = REG_NONE;
    // As the ANSI calls hand it out (strings in the ANSI code page with their NULs).
    std::string data;
    bool present = true; // false only for the default value when the key has none
};

// Opens a key of `path` in `view` with `access` (the view flag is added). The Computer node has
// no handle: ERROR_INVALID_HANDLE.
LONG openKey(const RegKeyPath& path, RegistryView view, REGSAM access, common::RegKeyHandle& out);

class RegistryBrowser {
public:
    explicit RegistryBrowser(RegistryView view) : view_(view) {}

    RegistryView view() const { return view_; }

    // Sub-key names in registry order (the five roots for the Computer node).
    LONG subKeys(const RegKeyPath& path, std::vector<std::string>& names) const;
    // Whether the key has at least one sub-key (false when it cannot be read).
    bool hasSubKeys(const RegKeyPath& path) const;
    // The values as the editor lists them: the default value first (a not-present entry when
    // the key has none), then the others sorted by name, case-insensitively.
    LONG values(const RegKeyPath& path, std::vector<ValueEntry>& out) const;
    bool exists(const RegKeyPath& path) const;
    // The path itself when it exists, else its longest existing ancestor (a root, at worst the
    // Computer node). Each component takes the registry's spelling of its name.
    RegKeyPath deepestExisting(const RegKeyPath& path) const;

private:
    RegistryView view_;
};

} // namespace lx::regedit
