#pragma once
// Random-access bytes for the PE readers: a file on the host read range by range, or bytes in
// memory. A read never goes past the end; a range that does not fit fails as a whole.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace lx::platform::pe {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // `length` bytes at `offset` into `out`; false (and `out` untouched) when they are not all
    // there.
    virtual bool read(std::uint64_t offset, std::size_t length, void* out) const = 0;

    // The range as a string, or nothing when it is not all there.
    std::optional<std::string> bytes(std::uint64_t offset, std::size_t length) const;
};

// Bytes the caller keeps alive.
class MemoryBytes final : public ByteSource {
public:
    explicit MemoryBytes(std::string_view data) : data_(data) {}
    std::uint64_t size() const override { return data_.size(); }
    bool read(std::uint64_t offset, std::size_t length, void* out) const override;

private:
    std::string_view data_;
};

// Bytes the object owns.
class OwnedBytes final : public ByteSource {
public:
    explicit OwnedBytes(std::string data) : data_(std::move(data)) {}
    std::uint64_t size() const override { return data_.size(); }
    bool read(std::uint64_t offset, std::size_t length, void* out) const override {
        return MemoryBytes(data_).read(offset, length, out);
    }

private:
    std::string data_;
};

// A host file, opened read-only for the life of the object; reads use pread, so the object may
// be read from several threads.
class HostFileBytes final : public ByteSource {
public:
    explicit HostFileBytes(const std::string& hostPath);
    ~HostFileBytes() override;
    HostFileBytes(const HostFileBytes&) = delete;
    HostFileBytes& operator=(const HostFileBytes&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::uint64_t size() const override { return size_; }
    bool read(std::uint64_t offset, std::size_t length, void* out) const override;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace lx::platform::pe
