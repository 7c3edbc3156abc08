#pragma once
// An open registry handle that closes itself.

#include "platform/win32/RegistryApi.h"

#include <utility>

namespace lx::regedit {

class KeyHandle {
public:
    KeyHandle() = default;
    explicit KeyHandle(HKEY key) : key_(key) {}
    ~KeyHandle() { reset(); }
    KeyHandle(KeyHandle&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
    KeyHandle& operator=(KeyHandle&& other) noexcept {
        if (this != &other) {
            reset();
            key_ = std::exchange(other.key_, nullptr);
        }
        return *this;
    }
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;

    HKEY get() const { return key_; }
    // The slot RegOpenKeyEx/RegCreateKeyEx fill (whatever was held is closed first).
    PHKEY out() {
        reset();
        return &key_;
    }
    explicit operator bool() const { return key_ != nullptr; }

    void reset() {
        if (key_)
            RegCloseKey(key_);
        key_ = nullptr;
    }

private:
    HKEY key_ = nullptr;
};

} // namespace lx::regedit
