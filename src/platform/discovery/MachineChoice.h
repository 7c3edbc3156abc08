#pragma once
// The machine the user chose last in a chooser, kept for the next start in the user's
// configuration folder: "$XDG_CONFIG_HOME/lumivex/machine" (~/.config when unset), one line
// "machine=<folder>".

#include <filesystem>
#include <optional>
#include <string>

namespace lx::platform {

std::filesystem::path machineChoiceFile();

// The folder chosen last; nothing when none was chosen or the file is not ours.
std::optional<std::filesystem::path> readMachineChoice();

// Writes the choice (a new file renamed over the old one). False, with `error`, when it cannot.
bool writeMachineChoice(const std::filesystem::path& dir, std::string& error);

} // namespace lx::platform
