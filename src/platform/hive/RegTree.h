#pragma once
// The registry's in-memory tree: keys with their values and attributes. One tree holds every
// hive of a machine ("\Registry\Machine", "\Registry\User\<SID>", ...); a hive file is the
// sub-tree below its mount key. Not locked: the registry that owns a tree serialises access.

#include "platform/win32/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lx::platform {

// 100-nanosecond ticks since 1601-01-01 UTC, the FILETIME scale.
using FileTime = std::uint64_t;
FileTime fileTimeNow();
FileTime fileTimeFromUnix(std::int64_t seconds);
std::int64_t unixFromFileTime(FileTime t);

struct RegValue {
    std::string name; // UTF-8; empty is the default value
    DWORD type = REG_NONE;
    std::string data; // the bytes as Windows stores them: string types are UTF-16LE
};

class RegKey : public std::enable_shared_from_this<RegKey> {
public:
    explicit RegKey(std::string name, RegKey* parent = nullptr);
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;

    const std::string& name() const { return name_; }
    RegKey* parent() const { return parent_; }
    // Path from the tree's root, without a leading backslash ("Registry\Machine\Software").
    std::string path() const;

    // Sub-keys, kept in case-insensitive name order (the enumeration order).
    const std::vector<std::shared_ptr<RegKey>>& subKeys() const { return subKeys_; }
    RegKey* findSubKey(std::string_view name) const;
    // The existing sub-key of that name, or a new one.
    RegKey& addSubKey(std::string_view name, bool* created = nullptr);
    // Unlinks the sub-key (and marks its sub-tree deleted); the key object lives on while
    // handles hold it.
    std::shared_ptr<RegKey> removeSubKey(std::string_view name);
    // Inserts a detached key (for moves and hive loading); replaces nothing: false on a clash.
    bool adoptSubKey(std::shared_ptr<RegKey> key);

    // Values, in creation order.
    const std::vector<RegValue>& values() const { return values_; }
    const RegValue* findValue(std::string_view name) const;
    // Replaces the data of an existing value in place, else appends.
    RegValue& setValue(std::string_view name, DWORD type, std::string data);
    bool removeValue(std::string_view name);
    void clearValues() { values_.clear(); }
    // Replaces all values at once; the caller guarantees the names are distinct (hive loading).
    void assignValues(std::vector<RegValue> values) { values_ = std::move(values); }

    // Takes over `from`'s values and sub-keys (re-parented to this key); this key's own
    // sub-keys are unlinked and marked deleted. `from` is left empty.
    void replaceContentsWith(RegKey& from);

    // Attributes kept in hive files.
    FileTime lastWrite = 0;
    std::string className;                 // "#class"
    bool isLink = false;                   // "#link": value "SymbolicLinkValue" names the target
    bool isVolatile = false;               // never saved
    REGSAM grantedAccess = KEY_ALL_ACCESS; // "#access": what any handle may be granted
    std::vector<std::string> otherOptions; // "#..." lines we do not know, kept as read

    bool deleted() const { return deleted_; }
    void markDeleted();

private:
    size_t lowerBound(std::string_view name) const;

    std::string name_;
    RegKey* parent_;
    std::vector<std::shared_ptr<RegKey>> subKeys_;
    std::vector<RegValue> values_;
    // Where the last look-up by name ended: values are mostly read in order, which would
    // otherwise cost a scan of the list per value. Readers share the key, hence atomic.
    mutable std::atomic<std::uint32_t> valueHint_{0};
    bool deleted_ = false;
};

} // namespace lx::platform
