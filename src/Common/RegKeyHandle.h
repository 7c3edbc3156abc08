#pragma once
// An open registry key, closed when the owner goes away: the one owning key handle of the
// program.

#include "platform/win32/RegistryApi.h"

#include <string>
#include <utility>
#include <vector>

namespace lx::common {

class RegKeyHandle {
public:
    RegKeyHandle() = default;
    // Takes over a key the caller opened.
    explicit RegKeyHandle(HKEY key) : key_(key) {}
    // Opens `subKey` below `parent` (empty opens `parent` itself), never creating it.
    RegKeyHandle(HKEY parent, const std::string& subKey, REGSAM access) {
        HKEY h = nullptr;
        if (RegOpenKeyExA(parent, subKey.c_str(), 0, access, &h) == ERROR_SUCCESS)
            key_ = h;
    }
    ~RegKeyHandle() { reset(); }
    RegKeyHandle(RegKeyHandle&& o) noexcept : key_(std::exchange(o.key_, nullptr)) {}
    RegKeyHandle& operator=(RegKeyHandle&& o) noexcept {
        if (this != &o) {
            reset();
            key_ = std::exchange(o.key_, nullptr);
        }
        return *this;
    }
    RegKeyHandle(const RegKeyHandle&) = delete;
    RegKeyHandle& operator=(const RegKeyHandle&) = delete;

    explicit operator bool() const { return key_ != nullptr; }
    HKEY get() const { return key_; }
    // The slot RegOpenKeyEx/RegCreateKeyEx fill (whatever was held is closed first).
    PHKEY out() {
        reset();
        return &key_;
    }
    void reset() {
        if (key_)
            RegCloseKey(std::exchange(key_, nullptr));
    }

private:
    HKEY key_ = nullptr;
};

// Every sub-key name, in enumeration order; names that cannot be read are left out.
std::vector<std::string> RegSubKeyNames(HKEY key);
// Every value name, in enumeration order; names that cannot be read are left out.
std::vector<std::string> RegValueNames(HKEY key);

} // namespace lx::common
