#pragma once
// A key as the editor names it: a root (none for the "Computer" node above the roots) and the
// path below it. Texts are UTF-8; the registry calls convert them at the call.

#include "platform/win32/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::regedit {

inline constexpr const char* kComputerNode = "Computer";

struct RegKeyPath {
    HKEY root = nullptr; // null: the "Computer" node
    std::string subKey;  // below the root, no leading, trailing or doubled backslashes

    bool isComputer() const { return root == nullptr; }
    bool isRoot() const { return root != nullptr && subKey.empty(); }
    // "HKEY_LOCAL_MACHINE\Software\X"; "" for the Computer node.
    std::string fullPath() const;
    // The form the editor shows and keeps in "LastKey": "Computer\HKEY_LOCAL_MACHINE\Software\X".
    std::string displayPath() const;
    // The components below the root.
    std::vector<std::string> components() const;
    // The last component (the root's full name for a root, "Computer" for the top).
    std::string leafName() const;
    RegKeyPath child(std::string_view name) const;
    // The key one level up; the Computer node stays where it is.
    RegKeyPath parent() const;

    bool operator==(const RegKeyPath& other) const;
};

// The five roots the editor shows, in its order.
const std::vector<HKEY>& editorRoots();

// Reads "Computer\HKEY_LOCAL_MACHINE\Software\X", "HKEY_LOCAL_MACHINE\Software\X",
// "HKLM\Software\X" and the like. A leading component that is not a root is the computer
// node's name whatever it is called ("Computer", "My Computer"). Empty components are dropped.
// Nothing for a text that names no root, except the computer node alone.
std::optional<RegKeyPath> parseKeyPath(std::string_view text);

} // namespace lx::regedit
