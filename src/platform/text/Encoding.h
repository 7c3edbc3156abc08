#pragma once
// Conversions between the encodings the machine meets: UTF-8 inside (names), UTF-16LE in value
// data (as Windows stores it), and the ANSI code page at the ANSI ("A") calls: UTF-8 (65001),
// unless a machine declares Windows-1252.
//
// UTF-8 here is generalised: a lone UTF-16 surrogate is kept as its three-byte form, so that any
// UTF-16 text a hive holds survives the trip to UTF-8 and back.

#include <string>
#include <string_view>

namespace lx::text {

std::u16string utf8ToUtf16(std::string_view utf8);
std::string utf16ToUtf8(std::u16string_view utf16);

inline constexpr unsigned kCodePageUtf8 = 65001;
inline constexpr unsigned kCodePage1252 = 1252;

// The process's ANSI code page, as the machine made current declares it (UTF-8 by default).
// Only 65001 and 1252 are known; any other number means UTF-8.
unsigned ansiCodePage();
void setAnsiCodePage(unsigned codePage);
inline bool ansiIsUtf8() {
    return ansiCodePage() != kCodePage1252;
}

// Sets the code page for a scope and puts the old one back.
class ScopedAnsiCodePage {
public:
    explicit ScopedAnsiCodePage(unsigned codePage) : old_(ansiCodePage()) {
        setAnsiCodePage(codePage);
    }
    ~ScopedAnsiCodePage() { setAnsiCodePage(old_); }
    ScopedAnsiCodePage(const ScopedAnsiCodePage&) = delete;
    ScopedAnsiCodePage& operator=(const ScopedAnsiCodePage&) = delete;

private:
    unsigned old_;
};

// ANSI code page <-> Unicode. Under UTF-8 nothing is lost (malformed bytes become U+FFFD, as
// Windows converts them); under Windows-1252 characters the code page lacks become '?', as
// Windows' ANSI calls do.
std::string ansiToUtf8(std::string_view ansi);
std::string utf8ToAnsi(std::string_view utf8);
std::u16string ansiToUtf16(std::string_view ansi);
std::string utf16ToAnsi(std::u16string_view utf16);
// The bytes of the ANSI form of one UTF-16 text, without building it.
std::size_t ansiSizeOfUtf16(std::u16string_view utf16);

// Windows-1252 alone, byte by byte (the ANSI code page may be UTF-8).
char16_t cp1252ToUnicode(unsigned char c);
// The Windows-1252 byte for a Unicode character, or '?' when it has none.
char unicodeToCp1252(char32_t c);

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
