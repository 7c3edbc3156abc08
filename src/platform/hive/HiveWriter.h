#pragma once
// Writer of a sub-tree in Wine's registry text, byte for byte as Wine's server writes it.

#include "platform/hive/HiveText.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lx::platform::hive {

class HiveWriter {
public:
    // Text goes to `sink` in chunks; a sink that returns false stops the writing.
    using Sink = std::function<bool(std::string_view)>;
    explicit HiveWriter(Sink sink);

    // False when the sink failed.
    bool write(const RegKey& mount, const HiveHeader& header);

private:
    char* room(std::size_t n); // space for n more bytes
    void commit(char* end) { size_ = static_cast<std::size_t>(end - buf_.get()); }
    void append(std::string_view s);
    bool flush();

    void writeKey(const RegKey& key);
    void writeKeyHeader(const RegKey& key);
    void writeValue(const RegValue& value);
    void writeHex(const RegValue& value, std::size_t column);
    void writeString(const RegValue& value, std::size_t units);

    Sink sink_;
    std::unique_ptr<char[]> buf_;
    std::size_t capacity_;
    std::size_t size_ = 0;
    bool failed_ = false;

    std::string path_;                    // escaped path of the key being written
    std::vector<const RegKey*> children_; // stack of sub-key lists in Wine's order
    std::string name_;                    // scratch for escaped names
};

} // namespace lx::platform::hive
