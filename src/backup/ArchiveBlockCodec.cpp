#include "backup/ArchiveBlockCodec.h"

#include "backup/ArchiveFormat.h"

#include <zlib.h>

namespace lx::backup {

struct BlockDeflater::State {
    z_stream z{};
    bool ready = false;
};

BlockDeflater::BlockDeflater(int level) : state_(std::make_unique<State>()) {
    state_->ready = deflateInit(&state_->z, level) == Z_OK;
}

BlockDeflater::~BlockDeflater() {
    if (state_->ready)
        deflateEnd(&state_->z);
}

BlockDeflater::Result BlockDeflater::Compress(std::string_view block, std::string& out) {
    z_stream& z = state_->z;
    if (!state_->ready || deflateReset(&z) != Z_OK)
        return Result::Failed;
    out.resize(kArchiveBlockSize);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(block.data()));
    z.avail_in = static_cast<uInt>(block.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    if (rc == Z_STREAM_END) {
        out.resize(out.size() - z.avail_out);
        return Result::Compressed;
    }
    if (rc == Z_OK || rc == Z_BUF_ERROR)
        return Result::DoesNotFit;
    return Result::Failed;
}

struct BlockInflater::State {
    z_stream z{};
    bool ready = false;
};

BlockInflater::BlockInflater() : state_(std::make_unique<State>()) {
    state_->ready = inflateInit(&state_->z) == Z_OK;
}

BlockInflater::~BlockInflater() {
    if (state_->ready)
        inflateEnd(&state_->z);
}

bool BlockInflater::Inflate(std::string_view chunk, std::string& out) {
    z_stream& z = state_->z;
    if (!state_->ready || inflateReset(&z) != Z_OK)
        return false;
    out.resize(kArchiveBlockSize);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    z.avail_in = static_cast<uInt>(chunk.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.avail_in != 0)
        return false;
    out.resize(out.size() - z.avail_out);
    return true;
}

} // namespace lx::backup
