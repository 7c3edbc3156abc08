#pragma once
// The editor's changes, through the Win32 calls only and in one view. Each returns a Win32
// error code; a change that succeeded is flushed at once, so that a hive file changed on disk by
// another program is noticed while the user still looks at the change.

#include "regedit/RegistryBrowser.h"

#include <cstdint>
#include <string>
#include <vector>

namespace lx::regedit {

class RegistryEditing {
public:
    explicit RegistryEditing(RegistryView view) : view_(view) {}

    RegistryView view() const { return view_; }

    // A new sub-key `name` (no backslash) of `parent`; ERROR_ALREADY_EXISTS when there is one.
    LONG createKey(const RegKeyPath& parent, const std::string& name);
    // The key with its whole sub-tree, sub-keys first. Registry links are removed, never the
    // keys they lead to. The Computer node and the roots cannot be deleted (ERROR_ACCESS_DENIED).
    LONG deleteKey(const RegKeyPath& path);

    // A new value with empty data of its type (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ: empty text;
    // REG_DWORD, REG_QWORD: 0); ERROR_ALREADY_EXISTS when the name is taken.
    LONG createValue(const RegKeyPath& path, const std::string& name, DWORD type);
    LONG setString(const RegKeyPath& path, const std::string& name, DWORD type,
                   const std::string& utf8);
    LONG setMultiString(const RegKeyPath& path, const std::string& name,
                        const std::vector<std::string>& items);
    LONG setNumber(const RegKeyPath& path, const std::string& name, DWORD type,
                   std::uint64_t value);
    // Keeps type and data. The default value cannot be renamed and no value can be renamed to
    // it (ERROR_INVALID_PARAMETER); ERROR_ALREADY_EXISTS when another value has the new name.
    LONG renameValue(const RegKeyPath& path, const std::string& from, const std::string& to);
    LONG deleteValue(const RegKeyPath& path, const std::string& name);

    // "New Key #1", "New Key #2", ...: the first that `parent` does not have yet.
    std::string freeKeyName(const RegKeyPath& parent) const;
    // "New Value #1", ...: the first that the key does not have yet.
    std::string freeValueName(const RegKeyPath& path) const;

private:
    LONG setRaw(const RegKeyPath& path, const std::string& name, DWORD type,
                const std::string& data);
    LONG deleteTree(HKEY parent, const std::string& ansiName, int depth);

    RegistryView view_;
};

} // namespace lx::regedit
