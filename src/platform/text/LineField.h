#pragma once
// Keeping any text on one "name=value" line of the machine's small state files: "%", CR and LF
// are written as "%25", "%0D" and "%0A" and read back; other "%" sequences stay as they are.

#include <string>
#include <string_view>

namespace lx::text {

std::string escapeLineField(std::string_view s);
std::string unescapeLineField(std::string_view s);

} // namespace lx::text
