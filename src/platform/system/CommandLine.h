#pragma once
// Windows command lines taken apart with the rules Windows programs use (CommandLineToArgvW and
// the C run-time): the program name runs to its closing quote or to the first blank; in the
// arguments, 2n backslashes before a quote give n backslashes and toggle quoting, 2n+1 give n
// and a literal quote, "" inside quotes is a literal quote, other backslashes are literal.

#include <string>
#include <string_view>
#include <vector>

namespace lx::platform {

std::vector<std::string> splitCommandLine(std::string_view commandLine);
// Arguments only (no program name at the front).
std::vector<std::string> splitArguments(std::string_view arguments);

} // namespace lx::platform
