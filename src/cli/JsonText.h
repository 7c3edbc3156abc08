#pragma once
// JSON string literals for the commands' --json output.

#include <string>
#include <string_view>

namespace lx::cli {

// `text` quoted and escaped; bytes that are not UTF-8 (a file name may hold any) become U+FFFD,
// so the output is always valid JSON.
std::string jsonQuoted(std::string_view text);

// The same for an ANSI text of the machine.
std::string jsonString(const std::string& ansi);

} // namespace lx::cli
