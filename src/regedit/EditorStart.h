#pragma once
// How the editor is started: "lumivex-regedit [--machine DIR] [--screenshot FILE]", and the
// machine it opens (the demo machine, made on first use, when no folder is named).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lx::platform {
class Machine;
}

namespace lx::regedit {

struct EditorOptions {
    std::optional<std::filesystem::path> machineDir; // none: the demo machine
    std::optional<std::string> screenshot;           // save the window as PNG and end
};

inline constexpr const char* kEditorUsage =
    "usage: lumivex-regedit [--machine DIR|NAME] [--screenshot FILE]";

// `args` without the program name. Nothing, with `error`, for an unknown or incomplete argument.
std::optional<EditorOptions> parseEditorArguments(const std::vector<std::string>& args,
                                                  std::string& error);

// Opens the machine and makes its registry and drives the current ones. Null with `error`
// when the folder is no machine or a hive cannot be read.
std::unique_ptr<platform::Machine> openEditorMachine(const EditorOptions& options,
                                                     std::string& error);

} // namespace lx::regedit
