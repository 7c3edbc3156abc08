#pragma once
// A JSON string literal for an ANSI text of the machine.

#include <string>

namespace lx::cli {

std::string jsonString(const std::string& ansi);

} // namespace lx::cli
