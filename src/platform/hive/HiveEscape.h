#pragma once
// The string escapes of Wine's registry text: reading them back into UTF-16 units and writing
// UTF-16 units out exactly as Wine's server does.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace lx::platform::hive {

enum class Decode { Ok, Unterminated, BadUtf8 };

// Decodes escaped text from `p` up to the unescaped `endChar` (consumed), writing UTF-16 units
// at `out`, which has room for `end - p` units (text never decodes to more units than bytes).
// `endChar` 0 means "up to `end`". Raw UTF-8 is accepted. `p` is left after the text read and
// `out` after the units written.
Decode decodeEscaped(const char*& p, const char* end, char endChar, char16_t*& out);

inline bool isHexDigit(unsigned c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Value of a hex digit by byte, 0xff for anything else.
inline constexpr auto kHexValue = [] {
    std::array<unsigned char, 256> t{};
    for (unsigned c = 0; c < 256; ++c)
        t[c] = c >= '0' && c <= '9'   ? static_cast<unsigned char>(c - '0')
               : c >= 'a' && c <= 'f' ? static_cast<unsigned char>(c - 'a' + 10)
               : c >= 'A' && c <= 'F' ? static_cast<unsigned char>(c - 'A' + 10)
                                      : 0xff;
    return t;
}();

inline constexpr char kHexDigits[] = "0123456789abcdef";

// The first byte at or after `p` that is `a`, `b` or not ASCII (`end` when none): eight bytes
// at a time, as text is mostly long plain runs.
inline const char* findSpecial(const char* p, const char* end, unsigned char a, unsigned char b) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    const std::uint64_t ma = kOnes * a, mb = kOnes * b;
    while (end - p >= 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        std::uint64_t xa = v ^ ma, xb = v ^ mb;
        // A zero byte in xa or xb is a match; borrows only ever mark bytes above the first.
        std::uint64_t hit = (((xa - kOnes) & ~xa) | ((xb - kOnes) & ~xb) | v) & kHighs;
        if (hit) {
            if constexpr (std::endian::native == std::endian::little)
                return p + (std::countr_zero(hit) >> 3);
            break;
        }
        p += 8;
    }
    while (p < end && static_cast<unsigned char>(*p) != a && static_cast<unsigned char>(*p) != b &&
           static_cast<unsigned char>(*p) < 0x80)
        ++p;
    return p;
}

// The most bytes one UTF-16 unit takes once escaped ("\x" and four digits).
inline constexpr std::size_t kMaxEscapedUnit = 6;

// Writes units [0, n) escaped at `d` (room for kMaxEscapedUnit * n bytes); `unitAt(i)` may be
// asked for unit n when n < total (the look-ahead Wine uses). `q1`/`q2` are the delimiters
// that get a backslash. Returns the end of what was written.
template <class UnitAt>
char* escapeUnits(char* d, std::size_t begin, std::size_t n, std::size_t total, UnitAt unitAt,
                  char q1, char q2) {
    // Control characters with a letter escape; '.' marks those written in octal.
    static constexpr char kLetters[33] = ".......abtnvfr.............e....";
    for (std::size_t i = begin; i < n; ++i) {
        unsigned c = unitAt(i);
        if (c > 127) {
            bool nextIsHex = i + 1 < total && unitAt(i + 1) < 128 && isHexDigit(unitAt(i + 1));
            *d++ = '\\';
            *d++ = 'x';
            if (nextIsHex || c > 0xfff) {
                *d++ = kHexDigits[c >> 12];
                *d++ = kHexDigits[(c >> 8) & 15];
            } else if (c > 0xff) {
                *d++ = kHexDigits[(c >> 8) & 15];
            }
            *d++ = kHexDigits[(c >> 4) & 15];
            *d++ = kHexDigits[c & 15];
        } else if (c < 32) {
            *d++ = '\\';
            if (kLetters[c] != '.') {
                *d++ = kLetters[c];
            } else {
                bool nextIsOctal = i + 1 < total && unitAt(i + 1) >= '0' && unitAt(i + 1) <= '7';
                if (nextIsOctal) {
                    *d++ = '0';
                    *d++ = static_cast<char>('0' + (c >> 3));
                } else if (c >= 8) {
                    *d++ = static_cast<char>('0' + (c >> 3));
                }
                *d++ = static_cast<char>('0' + (c & 7));
            }
        } else {
            if (c == '\\' || c == static_cast<unsigned char>(q1) ||
                c == static_cast<unsigned char>(q2))
                *d++ = '\\';
            *d++ = static_cast<char>(c);
        }
    }
    return d;
}

// Escapes a UTF-8 name (names are kept in UTF-8) into `out`.
void appendEscapedName(std::string& out, std::string_view utf8, char q1, char q2);

} // namespace lx::platform::hive
