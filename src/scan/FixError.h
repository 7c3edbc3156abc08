#pragma once
// FixError: one problem as the scan page carries it to its displays, the scan log and the
// repair.

#include "Common/RegProblem.h"

#include <cstdint>
#include <string>

namespace lx::scan {

// The value name shown and logged for a key's default (unnamed) value.
inline constexpr const char* kDefaultValueName = "Default";

struct FixError {
    std::string KeyPath;
    std::string ValueName;
    std::string LinePath;
    std::uint8_t Kind = common::kProblemRegistryValue;
    std::string ConfigFile;
    std::string Data;
    bool Skip = false;
    std::string AlternateKey;
    bool Wow64View = false;
};

// The record of a registry problem (any kind but 2).
FixError RegistryFixError(const common::TNVLXRegProblem& problem);
// The record of a configuration-file problem (kind 2).
FixError ConfigFixError(const common::TNVLXRegProblem& problem);
// The record by the problem's kind.
FixError FixErrorOf(const common::TNVLXRegProblem& problem);

} // namespace lx::scan
