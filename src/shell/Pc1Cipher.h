#pragma once
// PC1, the stream cipher with a 128-bit key, in its letter-output form: every byte becomes two
// letters "a".."p" (high four bits, then low four bits).

#include <optional>
#include <string>
#include <string_view>

namespace lx::shell {

// The key is the first 16 characters of keyText, zero-filled when shorter.
std::string Pc1Encipher(std::string_view plain, std::string_view keyText);

// The inverse; nothing when the text has an odd length or a character outside "a".."p".
std::optional<std::string> Pc1Decipher(std::string_view letters, std::string_view keyText);

} // namespace lx::shell
