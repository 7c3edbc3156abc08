#pragma once
// Conversions between the encodings the machine meets: UTF-8 inside (names), UTF-16LE in value
// data (as Windows stores it), and Windows-1252 at the ANSI ("A") calls.
//
// UTF-8 here is generalised: a lone UTF-16 surrogate is kept as its three-byte form, so that any
// UTF-16 text a hive holds survives the trip to UTF-8 and back.

#include <string>
#include <string_view>

namespace lx::text {

std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

// Windows-1252 <-> Unicode. Characters the code page lacks become '?', as Windows' ANSI calls do.
std::string ansiToUtf8(std::string_view ansi);
std::string utf8ToAnsi(std::string_view utf8);
std::u16string ansiToUtf16(std::string_view ansi);
std::string utf16ToAnsi(std::u16string_view utf16);
char16_t ansiCharToUnicode(unsigned char c);
// The code page byte for a Unicode character, or '?' when it has none.
char unicodeToAnsiChar(char32_t c);

// UTF-16 code units <-> their little-endian bytes (odd trailing byte is dropped).
std::string utf16ToBytes(std::u16string_view utf16);
std::u16string bytesToUtf16(std::string_view bytes);

// True when every byte is below 0x80.
bool isAscii(std::string_view s);

// ASCII-only case folding and comparison, as the registry and the file system compare names.
char asciiUpper(char c);
char asciiLower(char c);
std::string asciiUpper(std::string_view s);
std::string asciiLower(std::string_view s);
int compareNoCase(std::string_view a, std::string_view b);
bool equalsNoCase(std::string_view a, std::string_view b);

} // namespace lx::text
