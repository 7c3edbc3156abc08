#pragma once
// Byte streams the backup formats write to and read from: the registry backup text and the
// archive go to a file of the machine or to memory, as the callers choose.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lx::backup {

class Stream {
public:
    Stream();
    virtual ~Stream() = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Tells streams apart for the whole run, even when one is freed and another takes its place.
    std::uint64_t Id() const { return id_; }

    virtual std::int64_t Size() const = 0;
    virtual std::int64_t Position() const = 0;
    virtual bool Seek(std::int64_t position) = 0;
    // Cuts or extends the stream; the position stays where it was unless it lay beyond the end.
    virtual bool SetSize(std::int64_t size) = 0;
    // Bytes read, fewer than asked only at the end or on a failure.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    // False when not every byte was written.
    virtual bool Write(const void* buffer, std::size_t count) = 0;

    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    // Exactly `count` bytes, or false.
    bool ReadExact(void* buffer, std::size_t count) { return Read(buffer, count) == count; }

private:
    std::uint64_t id_;
};

// A stream over bytes in memory.
class MemoryStream final : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

    const std::string& Bytes() const { return bytes_; }
    void Assign(std::string bytes) {
        bytes_ = std::move(bytes);
        position_ = 0;
    }

    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    std::int64_t Position() const override { return static_cast<std::int64_t>(position_); }
    bool Seek(std::int64_t position) override;
    bool SetSize(std::int64_t size) override;
    std::size_t Read(void* buffer, std::size_t count) override;
    bool Write(const void* buffer, std::size_t count) override;
    using Stream::Write;

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

} // namespace lx::backup
