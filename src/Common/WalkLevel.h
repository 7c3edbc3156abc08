#pragma once
// What one level of a registry walk keeps while it runs: the names it listed and the texts it
// builds. Each level of a scanner's walk reuses its own, so that a walk over a million values
// does not allocate a string per key and value.

#include <cstddef>
#include <string>
#include <vector>

namespace lx::common {

struct WalkLevel {
    struct Value {
        std::string name;
        int dataType = 0;
    };
    // Only the first valueCount / subKeyCount entries are this key's; the rest are spare.
    std::vector<Value> values;
    std::size_t valueCount = 0;
    std::vector<std::string> subKeys;
    std::size_t subKeyCount = 0;
    std::string keyText; // root name, a backslash and the key path
    std::string child;   // the sub-key path being walked
    std::string name;    // a name just read
    std::string scratch; // tests' texts

    std::string& nextSubKey() {
        if (subKeys.size() <= subKeyCount)
            subKeys.emplace_back();
        return subKeys[subKeyCount++];
    }
    Value& nextValue() {
        if (values.size() <= valueCount)
            values.emplace_back();
        return values[valueCount++];
    }
};

} // namespace lx::common
