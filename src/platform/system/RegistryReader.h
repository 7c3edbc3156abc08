#pragma once
// Small read-only helpers over the machine's registry for the system services: string values
// (UTF-8) and all values of a key.

#include "platform/registry/Registry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lx::platform {

struct StringValue {
    std::string name;
    std::string text;        // UTF-8, without the terminating zero
    bool expandable = false; // REG_EXPAND_SZ
};

class RegistryReader {
public:
    explicit RegistryReader(Registry& registry) : registry_(registry) {}
    Registry& registry() const { return registry_; }

    // A REG_SZ / REG_EXPAND_SZ value; the 64-bit view when `native` (else the process's view).
    std::optional<StringValue> string(HKEY root, std::string_view key, std::string_view name,
                                      bool native = false) const;
    // Every REG_SZ and REG_EXPAND_SZ value of a key, in the key's order.
    std::vector<StringValue> strings(HKEY root, std::string_view key, bool native = false) const;
    // Sub-key names of a key.
    std::vector<std::string> subKeys(HKEY root, std::string_view key, bool native = false) const;

private:
    Registry& registry_;
};

} // namespace lx::platform
