#pragma once
// The registry's in-memory tree: keys with their values and attributes. One tree holds every
// hive of a machine ("\Registry\Machine", "\Registry\User\<SID>", ...); a hive file is the
// sub-tree below its mount key. Not locked: the registry that owns a tree serialises access.

#include "platform/hive/RegValue.h"
#include "platform/hive/SubKeyList.h"
#include "platform/win32/WinTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::platform {

// 100-nanosecond ticks since 1601-01-01 UTC, the FILETIME scale.
using FileTime = std::uint64_t;
FileTime fileTimeNow();
FileTime fileTimeFromUnix(std::int64_t seconds);
std::int64_t unixFromFileTime(FileTime t);

// Windows refuses keys nested deeper than this below a hive's root; so do loading, creating
// and importing here.
inline constexpr std::size_t kMaxKeyDepth = 512;

class RegKey : public std::enable_shared_from_this<RegKey> {
public:
    explicit RegKey(std::string name, RegKey* parent = nullptr);
    // Takes the sub-tree apart without one stack frame per level.
    ~RegKey();
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    const std::string& name() const { return name_; }
    RegKey* parent() const { return parent_; }
    // Path from the tree's root, without a leading backslash ("Registry\Machine\Software").
    std::string path() const;

    // Sub-keys, kept in case-insensitive name order (the enumeration order).
    const SubKeyList& subKeys() const { return subKeys_; }
    RegKey* findSubKey(std::string_view name) const;
    // The existing sub-key of that name, or a new one.
    RegKey& addSubKey(std::string_view name, bool* created = nullptr);
    // Unlinks the sub-key (and marks its sub-tree deleted); the key object lives on while
    // handles hold it.
    std::shared_ptr<RegKey> removeSubKey(std::string_view name);
    // Inserts a detached key (for moves and hive loading); replaces nothing: false on a clash.
    bool adoptSubKey(std::shared_ptr<RegKey> key);

    // Values, in creation order. A RegValue seen through them lasts until the values change.
    const RegValueList& values() const { return values_; }
    std::optional<RegValue> findValue(std::string_view name) const;
    // Replaces the type and data of an existing value in place, else appends. `data` is as
    // Windows stores it (string types UTF-16LE).
    void setValue(std::string_view name, DWORD type, std::string_view data);
    bool removeValue(std::string_view name);
    void clearValues() { values_.clear(); }
    // Replaces all values at once; the caller guarantees the names are distinct (hive loading).
    void assignValues(RegValueList values) { values_ = std::move(values); }

    // Takes over `from`'s values and sub-keys (re-parented to this key); this key's own
    // sub-keys are unlinked and marked deleted. `from` is left empty.
    void replaceContentsWith(RegKey& from);

    // Attributes kept in hive files.
    FileTime lastWrite = 0;
    REGSAM grantedAccess = KEY_ALL_ACCESS; // "#access": what any handle may be granted
    bool isLink = false;                   // "#link": value "SymbolicLinkValue" names the target
    bool isVolatile = false;               // never saved
    // The key is saved, its values are not: this run made them up (the hivelist of a Wine
    // prefix, whose key is a stored one).
    bool valuesVolatile = false;

private:
    bool deleted_ = false; // beside the flags: keys are many, and padding adds up

public:
    // "#class"; empty when the key has none.
    const std::string& className() const;
    void setClassName(std::string name);
    // "#..." lines we do not know, kept as read.
    const std::vector<std::string>& otherOptions() const;
    void setOtherOptions(std::vector<std::string> options);
    void addOtherOption(std::string option);

    bool deleted() const { return deleted_; }
    void markDeleted();
    // Drops spare room in the list of sub-keys, once no more are expected.
    void shrinkSubKeys() { subKeys_.shrinkToFit(); }

private:
    size_t lowerBound(std::string_view name) const;

    std::string name_;
    RegKey* parent_;
    SubKeyList subKeys_;
    RegValueList values_;
    // The attributes few keys have, kept apart: a hive holds hundreds of thousands of keys.
    struct Rare {
        std::string className;
        std::vector<std::string> otherOptions;
    };
    Rare& rare();
    std::unique_ptr<Rare> rare_;
};

} // namespace lx::platform
