#pragma once
// zlib for the archive's blocks: each block of at most 16384 bytes is one complete zlib stream
// (RFC 1950). The streams' state is kept between blocks, so a block costs no allocation.

#include <memory>
#include <string>
#include <string_view>

namespace lx::backup {

class BlockDeflater {
public:
    // `level`: 0 to 9, or -1 for zlib's default.
    explicit BlockDeflater(int level);
    ~BlockDeflater();
    BlockDeflater(const BlockDeflater&) = delete;
    BlockDeflater& operator=(const BlockDeflater&) = delete;

    enum class Result { Compressed, DoesNotFit, Failed };
    // Compresses the block in one call that finishes the stream, into at most 16384 bytes.
    Result Compress(std::string_view block, std::string& out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

class BlockInflater {
public:
    BlockInflater();
    ~BlockInflater();
    BlockInflater(const BlockInflater&) = delete;
    BlockInflater& operator=(const BlockInflater&) = delete;

    // One complete zlib stream that inflates to at most 16384 bytes and has nothing after its
    // end; false for anything else.
    bool Inflate(std::string_view chunk, std::string& out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace lx::backup
