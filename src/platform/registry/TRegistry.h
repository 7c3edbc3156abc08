#pragma once
// TRegistry: the Delphi VCL registry class, over the Win32 registry calls of the machine.
// Texts are in the ANSI code page (UTF-8 on our machines), as at the "A" calls.
//
// Behaviour kept from Delphi, which callers rely on:
// - Create() means KEY_ALL_ACCESS on HKEY_CURRENT_USER; Create(access) takes other rights
//   (add KEY_WOW64_64KEY for the 64-bit view). Every open uses Access.
// - A key path with a leading backslash is relative to RootKey, else to the open key (or to
//   RootKey when none is open). CurrentPath is the open key's path below RootKey.
// - Failing opens, deletes and existence tests answer false; they never throw.
// - Reads and writes of data throw ERegistryException where Delphi raises:
//     ReadInteger / ReadBool: value missing or unreadable -> "Failed to get data for 'X'";
//                             a value that is not REG_DWORD -> "Invalid data type for 'X'".
//     ReadString: a missing value reads as ""; a value that is neither REG_SZ nor
//                 REG_EXPAND_SZ -> "Invalid data type for 'X'". REG_EXPAND_SZ stays unexpanded.
//     ReadBinaryData: data not REG_BINARY (or of an unknown type), or larger than the buffer
//                 -> "Invalid data type for 'X'"; a missing value reads as 0 bytes.
//     Write*: -> "Failed to set data for 'X'".
//     CreateKey: -> "Failed to create key X".
// - DeleteKey deletes the whole sub-tree (sub-keys first); a key that cannot go keeps its
//   parents, and DeleteKey answers false.
//
// Deliberate differences from Delphi:
// - OpenKeyReadOnly leaves Access as it was (Delphi lowers it to the rights it obtained, so
//   that later OpenKey calls on the same object would open read-only too).
// - MoveKey does nothing when the new key would lie inside the old one (Delphi recurses
//   without end there), copies names and texts losslessly, and deletes the old key only when
//   the copy is complete. DeleteKey reaches sub-keys whose names the code page lacks.
//   GetKeyNames/GetValueNames skip names that vanish while listing.

#include "platform/win32/WinTypes.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace lx::platform {

enum TRegDataType { rdUnknown = 0, rdString = 1, rdExpandString = 2, rdInteger = 3, rdBinary = 4 };

class ERegistryException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TRegistry {
public:
    TRegistry();
    explicit TRegistry(REGSAM access);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return rootKey_; }
    void SetRootKey(HKEY root); // closes the open key
    REGSAM Access() const { return access_; }
    void SetAccess(REGSAM access) { access_ = access; }
    HKEY CurrentKey() const { return currentKey_; }
    const std::string& CurrentPath() const { return currentPath_; }

    bool OpenKey(const std::string& key, bool canCreate);
    // Tries KEY_READ, then READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS, then
    // KEY_QUERY_VALUE (each with Access's view flags).
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    void CreateKey(const std::string& key); // throws when it fails

    std::vector<std::string> GetKeyNames() const;
    std::vector<std::string> GetValueNames() const;
    bool HasSubKeys() const;

    TRegDataType GetDataType(const std::string& name) const;
    int GetDataSize(const std::string& name) const; // -1 when the value cannot be queried
    bool ValueExists(const std::string& name) const;
    bool KeyExists(const std::string& key);

    std::string ReadString(const std::string& name) const;
    int ReadInteger(const std::string& name) const;
    bool ReadBool(const std::string& name) const;
    int ReadBinaryData(const std::string& name, void* buffer, int bufSize) const;

    void WriteString(const std::string& name, const std::string& value);
    void WriteExpandString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int value);
    void WriteBool(const std::string& name, bool value);
    void WriteBinaryData(const std::string& name, const void* buffer, int bufSize);

    bool DeleteKey(const std::string& key);
    bool DeleteValue(const std::string& name);
    // Copies OldName's values and sub-keys to NewName (made when missing; nothing happens when
    // it exists already), then deletes OldName when `deleteOld`.
    void MoveKey(const std::string& oldName, const std::string& newName, bool deleteOld);

private:
    // Opens `key` (relative or absolute) with `access`; 0 when it fails.
    HKEY GetKey(const std::string& key, REGSAM access) const;
    HKEY BaseKey(bool relative) const;
    void ChangeKey(HKEY key, const std::string& path);
    // The root-relative path `key` names, for comparing two paths.
    std::string FullPath(const std::string& key) const;
    void PutData(const std::string& name, const void* data, DWORD size, DWORD type);

    HKEY rootKey_ = HKEY_CURRENT_USER;
    REGSAM access_ = KEY_ALL_ACCESS;
    HKEY currentKey_ = nullptr;
    std::string currentPath_;
};

} // namespace lx::platform
