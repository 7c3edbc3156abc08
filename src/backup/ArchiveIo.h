#pragma once
// Little-endian 32-bit integers and length-prefixed texts on a stream.

#include "backup/Stream.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace lx::backup {

inline bool WriteInt32(Stream& s, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    const char bytes[4] = {static_cast<char>(u), static_cast<char>(u >> 8),
                           static_cast<char>(u >> 16), static_cast<char>(u >> 24)};
    return s.Write(bytes, 4);
}

inline bool ReadInt32(Stream& s, std::int32_t& v) {
    unsigned char b[4];
    if (!s.ReadExact(b, 4))
        return false;
    v = static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                  std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24);
    return true;
}

inline bool WriteText(Stream& s, std::string_view text) {
    return WriteInt32(s, static_cast<std::int32_t>(text.size())) && s.Write(text);
}

// Bytes left between the stream's position and its end.
inline std::int64_t Remaining(const Stream& s) {
    return s.Size() - s.Position();
}

} // namespace lx::backup
