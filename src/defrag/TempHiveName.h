#pragma once
// Names for hive copies: eight random letters in the folder "temp" beside the executable.

#include <random>
#include <string>

namespace lx::defrag {

// "<application folder>\temp\" with the folder made where missing; throws std::runtime_error
// naming the folder when it cannot be made.
std::string TempHiveFolder();

// A name in TempHiveFolder() that no file has yet.
std::string NewTempHiveName(std::mt19937& random);

} // namespace lx::defrag
